/*
 * Window-free rules behind the controls: finding an option's exclusive group in a creation-ordered
 * list of slots, holding tree depths to the item before, finding a tree item's parent, scaling
 * 96-DPI values and point sizes with rounded 64-bit arithmetic, and mapping an int64 progress
 * range onto 0..kProgressSteps. The Win32 files pass plain vectors and numbers in and act on the
 * results.
 */
#include "ui/controls_rules.h"

#include <cstddef>

namespace qv {

std::vector<int> ExclusiveGroupOf(const std::vector<ControlSlot>& slots, int number) {
  std::vector<int> group;
  size_t at = slots.size();
  for (size_t i = 0; i < slots.size(); ++i) {
    // With a repeated number the last matching slot wins.
    if (slots[i].number == number) at = i;
  }
  if (at == slots.size() || !slots[at].option) return group;
  const int parent = slots[at].parent;
  // Walk the parent's controls back to the start of the run, then forward.
  size_t first = at;
  // Other parents' controls neither join nor end the run: parent P holding option A, option B,
  // label C, option D gives {A, B} for B.
  for (size_t i = at; i-- > 0;) {
    if (slots[i].parent != parent) continue;
    if (!slots[i].option) break;
    first = i;
  }
  for (size_t i = first; i < slots.size(); ++i) {
    if (slots[i].parent != parent) continue;
    if (!slots[i].option) break;
    group.push_back(slots[i].number);
  }
  return group;
}

int AllowedTreeDepth(const std::vector<int>& depths, int position, int depth) {
  if (depth < 0) depth = 0;
  if (position <= 0 || depths.empty()) return 0;
  // A position past the end is measured against the last item: depths {0, 1, 1}, position 5, depth
  // 4 gives limit 2.
  const size_t before = static_cast<size_t>(position) - 1 < depths.size() ? static_cast<size_t>(position) - 1
                                                                           : depths.size() - 1;
  const int limit = depths[before] + 1;
  return depth > limit ? limit : depth;
}

void NormaliseTreeDepths(std::vector<int>* depths) {
  for (size_t i = 0; i < depths->size(); ++i) {
    (*depths)[i] = AllowedTreeDepth(*depths, static_cast<int>(i), (*depths)[i]);
  }
}

int TreeParentPosition(const std::vector<int>& depths, int position) {
  if (position < 0 || static_cast<size_t>(position) >= depths.size()) return -1;
  const int depth = depths[static_cast<size_t>(position)];
  // Depths {0, 1, 2, 1} at position 3 skip positions 2 and 1 and return 0.
  for (int i = position - 1; i >= 0; --i) {
    if (depths[static_cast<size_t>(i)] < depth) return i;
  }
  return -1;
}

namespace {
// value * numerator / denominator rounded half away from zero, in 64 bits.
int MulDivRound(int64_t value, int64_t numerator, int64_t denominator) {
  const int64_t product = value * numerator;
  const int64_t half = denominator / 2;
  // Rounds the magnitude and restores the sign: ScaleForDpi(-3, 120) is -((360 + 48) / 96) = -4.
  const int64_t q = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int>(q);
}
}  // namespace

int ScaleForDpi(int value, int dpi) {
  if (dpi <= 0) dpi = 96;
  return MulDivRound(value, dpi, 96);
}

int FontHeightForPoints(int points, int dpi) {
  if (dpi <= 0) dpi = 96;
  return -MulDivRound(points, dpi, 72);
}

int ProgressStep(int64_t value, int64_t minimum, int64_t maximum) {
  if (maximum <= minimum) return 0;
  if (value <= minimum) return 0;
  if (value >= maximum) return kProgressSteps;
  // Unsigned arithmetic: the span of two int64 values fits in uint64.
  const uint64_t span = static_cast<uint64_t>(maximum) - static_cast<uint64_t>(minimum);
  const uint64_t done = static_cast<uint64_t>(value) - static_cast<uint64_t>(minimum);
  // Value 50 of 0..200 gives 50 * 10000 / 200 = 2500.
  if (span <= UINT64_MAX / kProgressSteps) return static_cast<int>(done * kProgressSteps / span);
  // Beyond that done * steps would overflow: scale both down first.
  const uint64_t divisor = span / kProgressSteps + 1;
  return static_cast<int>((done / divisor) * kProgressSteps / (span / divisor));
}

}  // namespace qv
