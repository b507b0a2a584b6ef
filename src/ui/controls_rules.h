#pragma once
// The toolkit's rules that need no window: which options form an exclusive
// group, where a tree item hangs, how 96-DPI layout values are scaled, and how
// a progress value of any size maps onto the progress bar's fixed range.
#include <cstdint>
#include <vector>

namespace qv {

// One control as the group rule sees it, in creation order. `parent` tells
// the containers apart: a panel's control number, or minus a window number
// for controls placed directly on a window.
struct ControlSlot {
  int number = 0;
  int parent = 0;
  bool option = false;
};

// The numbers of the exclusive group that option `number` belongs to: the run
// of options created one after another in its parent, with no other control
// of that parent between them. Empty when `number` is not an option.
std::vector<int> ExclusiveGroupOf(const std::vector<ControlSlot>& slots, int number);

// Tree items are kept as a flat list in display order with a depth each. An
// item can sit at most one level below the item before it, and the first item
// at the top: returns `depth` held to that range.
int AllowedTreeDepth(const std::vector<int>& depths, int position, int depth);
// Applies AllowedTreeDepth to every item in order (after an insertion in the
// middle of the list).
void NormaliseTreeDepths(std::vector<int>* depths);
// The position of the item's parent: the nearest item before it with a
// smaller depth; -1 for a top-level item.
int TreeParentPosition(const std::vector<int>& depths, int position);

// Scales a 96-DPI pixel value to `dpi`, rounding to the nearest pixel.
int ScaleForDpi(int value, int dpi);
// The LOGFONT height for a font of `points` at `dpi` (negative: character height).
int FontHeightForPoints(int points, int dpi);

// Progress bars run over 0..kProgressSteps; values are mapped onto it so that
// totals beyond 32 bits (large packages) still move the bar evenly.
constexpr int kProgressSteps = 10000;
int ProgressStep(int64_t value, int64_t minimum, int64_t maximum);

}  // namespace qv
