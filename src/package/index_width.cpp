// The index width splits an offset into plain low bits and a gamma-coded high
// part. Near copies want few plain bits, far ones many; the best width depends
// on the offsets of the data, so it is counted out on a finished parse.
#include "package/block_cost_model.h"
#include "package/block_parsers.h"

namespace qv {

constexpr unsigned kMaxIndexWidth = 24;

unsigned ChooseIndexWidth(const std::vector<Token>& tokens) {
  uint64_t bits[kMaxIndexWidth + 1] = {};
  uint32_t lastOffset = kInitialLastOffset;
  bool any = false;
  for (const Token& t : tokens) {
    if (t.offset == 0 || t.offset == kRawRunToken) continue;
    const bool repeat = t.offset == lastOffset;
    lastOffset = t.offset;
    if (repeat || (t.offset <= kShortMatchMaxOffset && t.length <= kShortMatchMaxLength)) continue;
    any = true;
    for (unsigned w = 0; w <= kMaxIndexWidth; ++w) bits[w] += OwnOffsetBits(t.offset, w);
  }
  if (!any) return kInitialIndexWidth;
  unsigned best = kInitialIndexWidth;
  for (unsigned w = 0; w <= kMaxIndexWidth; ++w) {
    const uint64_t withCode = bits[w] + (w == kInitialIndexWidth ? 0 : IndexWidthCodeBits(w));
    const uint64_t bestWithCode =
        bits[best] + (best == kInitialIndexWidth ? 0 : IndexWidthCodeBits(best));
    if (withCode < bestWithCode) best = w;
  }
  return best;
}

}  // namespace qv
