// The index width splits an offset into plain low bits and a gamma-coded high
// part. Near copies want few plain bits, far ones many; the best width depends
// on the offsets of the data, so it is counted out on a finished parse.
#include <algorithm>
#include <array>

#include "package/block_cost_model.h"
#include "package/block_parsers.h"

namespace qv {
namespace {

constexpr unsigned kMaxIndexWidth = 24;
constexpr unsigned kWidths = kMaxIndexWidth + 1;
constexpr size_t kMatchesPerChunk = 32;

// Calls visit(pos, offset) for every copy that is sent with an offset of its own.
template <typename Visit>
void ForEachOwnOffset(const std::vector<Token>& tokens, Visit visit) {
  uint32_t lastOffset = kInitialLastOffset;
  size_t pos = 0;
  for (const Token& t : tokens) {
    const size_t at = pos;
    pos += t.length;
    if (t.offset == 0 || t.offset == kRawRunToken) continue;
    const bool repeat = t.offset == lastOffset;
    if (repeat) continue;
    if (t.offset <= kShortMatchMaxOffset && t.length <= kShortMatchMaxLength) {
      lastOffset = t.offset;
      continue;
    }
    if (t.length < OwnMatchMinLength(t.offset)) continue;  // sent as single bytes
    lastOffset = t.offset;
    visit(at, t.offset);
  }
}

unsigned SwitchBits(unsigned width) { return IndexWidthCodeBits(width); }

}  // namespace

std::vector<IndexWidthRegion> PlanIndexWidths(const std::vector<Token>& tokens) {
  // Chunks of copies, each with its cost under every width.
  std::vector<std::array<uint32_t, kWidths>> chunkBits;
  std::vector<uint32_t> chunkStart;
  size_t inChunk = 0;
  ForEachOwnOffset(tokens, [&](size_t pos, uint32_t offset) {
    if (inChunk == 0) {
      chunkBits.emplace_back();
      chunkBits.back().fill(0);
      chunkStart.push_back(uint32_t(pos));
    }
    for (unsigned w = 0; w < kWidths; ++w) chunkBits.back()[w] += OwnOffsetBits(offset, w);
    inChunk = (inChunk + 1) % kMatchesPerChunk;
  });
  if (chunkBits.empty()) return {IndexWidthRegion{0, uint8_t(kInitialIndexWidth)}};

  // Cheapest sequence of widths, paying for every switch; the stream starts at 8.
  std::vector<uint64_t> cost(kWidths), next(kWidths);
  for (unsigned w = 0; w < kWidths; ++w) cost[w] = w == kInitialIndexWidth ? 0 : SwitchBits(w);
  std::vector<uint32_t> switched(chunkBits.size(), 0);  // bit w: entered w by a switch
  std::vector<uint8_t> bestBefore(chunkBits.size(), 0);
  for (size_t k = 0; k < chunkBits.size(); ++k) {
    unsigned argmin = 0;
    for (unsigned w = 1; w < kWidths; ++w) {
      if (cost[w] < cost[argmin]) argmin = w;
    }
    bestBefore[k] = uint8_t(argmin);
    for (unsigned w = 0; w < kWidths; ++w) {
      const uint64_t viaSwitch = cost[argmin] + SwitchBits(w);
      if (k > 0 && viaSwitch < cost[w]) {
        next[w] = viaSwitch + chunkBits[k][w];
        switched[k] |= uint32_t(1) << w;
      } else {
        next[w] = cost[w] + chunkBits[k][w];
      }
    }
    cost.swap(next);
  }
  unsigned width = 0;
  for (unsigned w = 1; w < kWidths; ++w) {
    if (cost[w] < cost[width]) width = w;
  }
  std::vector<uint8_t> widthOf(chunkBits.size());
  for (size_t k = chunkBits.size(); k-- > 0;) {
    widthOf[k] = uint8_t(width);
    if ((switched[k] >> width) & 1) width = bestBefore[k];
  }
  std::vector<IndexWidthRegion> regions;
  for (size_t k = 0; k < widthOf.size(); ++k) {
    if (!regions.empty() && regions.back().width == widthOf[k]) continue;
    regions.push_back(IndexWidthRegion{regions.empty() ? 0 : chunkStart[k], widthOf[k]});
  }
  return regions;
}

}  // namespace qv
