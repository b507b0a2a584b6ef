// Raw runs send 256 bytes at 8 bits each. In data that hardly compresses the
// parse still finds the odd short copy, and single bytes cost 9 bits, so
// stretches of such tokens are replaced by raw runs where that is smaller.
#include <algorithm>

#include "package/block_cost_model.h"
#include "package/block_parse.h"

namespace qv {
namespace {

// Walks the positions of a token list one byte at a time.
class TokenCursor {
 public:
  TokenCursor(const std::vector<Token>& tokens, const uint8_t* singleCost, unsigned indexWidth)
      : tokens_(&tokens), singleCost_(singleCost), indexWidth_(indexWidth) {
    Settle();
  }

  size_t Pos() const { return pos_; }
  bool AtEnd() const { return index_ >= tokens_->size(); }
  // A raw run may begin here (and an earlier one end here): a token starts
  // here or this is among single bytes.
  bool Cuttable() const { return AtEnd() || inside_ == 0 || (*tokens_)[index_].offset == 0; }
  // The bits of the token that starts here, or of the single byte here.
  unsigned Bits() const {
    const Token& t = (*tokens_)[index_];
    if (t.offset == 0) return singleCost_[pos_];
    if (inside_ != 0) return 0;
    if (t.offset == kRawRunToken) return 8 * t.length + kRawRunStartBits;
    const unsigned bits = MatchBits(t.offset, t.length, lastOffset_, indexWidth_);
    return bits >= kInfiniteBits ? 9 * t.length : bits;
  }
  void Advance() {
    ++pos_;
    ++inside_;
    if (inside_ == (*tokens_)[index_].length) {
      const Token& t = (*tokens_)[index_];
      if (t.offset != 0 && t.offset != kRawRunToken) lastOffset_ = t.offset;
      ++index_;
      inside_ = 0;
      Settle();
    }
  }
  size_t Index() const { return index_; }
  uint32_t Inside() const { return inside_; }

 private:
  void Settle() {
    while (index_ < tokens_->size() && (*tokens_)[index_].length == 0) ++index_;
  }

  const std::vector<Token>* tokens_;
  const uint8_t* singleCost_;
  unsigned indexWidth_;
  size_t index_ = 0;
  uint32_t inside_ = 0;
  size_t pos_ = 0;
  uint32_t lastOffset_ = kInitialLastOffset;
};

}  // namespace

void PlaceRawRuns(size_t n, const uint8_t* singleCost, unsigned indexWidth,
                  std::vector<Token>* tokens) {
  if (n < kRawRunLength) return;
  const std::vector<Token>& in = *tokens;
  std::vector<Token> out;
  out.reserve(in.size());

  // The copy of the input tokens to `out` lags behind the search.
  size_t copyIndex = 0;
  uint32_t copyInside = 0;
  auto copyUntil = [&](size_t index, uint32_t inside) {
    while (copyIndex < index) {
      const Token& t = in[copyIndex];
      const uint32_t rest = t.length - copyInside;
      if (t.offset == 0) {
        AppendSingles(&out, rest);
      } else {
        out.push_back(t);  // only whole copies reach here (copyInside == 0)
      }
      ++copyIndex;
      copyInside = 0;
    }
    if (inside > copyInside) {  // part of a run of single bytes
      AppendSingles(&out, inside - copyInside);
      copyInside = inside;
    }
  };

  const unsigned chunkBits = 8 * kRawRunLength + 1;
  TokenCursor trail(in, singleCost, indexWidth);  // window start
  TokenCursor lead(in, singleCost, indexWidth);   // window end
  uint64_t window = 0;                            // bits of [trail, lead)
  while (lead.Pos() < kRawRunLength) {
    window += lead.Bits();
    lead.Advance();
  }
  for (;;) {
    if (trail.Cuttable() && lead.Cuttable() && window > chunkBits + kRawRunStartBits) {
      copyUntil(trail.Index(), trail.Inside());
      size_t runs = 1;
      // Chain further runs while each pays for itself.
      for (;;) {
        uint64_t next = 0;
        TokenCursor probe = lead;
        bool complete = true;
        for (unsigned i = 0; i < kRawRunLength; ++i) {
          if (probe.AtEnd()) {
            complete = false;
            break;
          }
          next += probe.Bits();
          probe.Advance();
        }
        if (!complete || !probe.Cuttable() || next <= chunkBits) break;
        lead = probe;
        ++runs;
      }
      out.push_back(Token{uint32_t(runs * kRawRunLength), kRawRunToken});
      // Restart the window after the runs.
      trail = lead;
      copyIndex = trail.Index();
      copyInside = trail.Inside();
      window = 0;
      bool complete = true;
      for (unsigned i = 0; i < kRawRunLength; ++i) {
        if (lead.AtEnd()) {
          complete = false;
          break;
        }
        window += lead.Bits();
        lead.Advance();
      }
      if (!complete) break;
      continue;
    }
    if (lead.AtEnd()) break;
    window -= trail.Bits();
    trail.Advance();
    window += lead.Bits();
    lead.Advance();
  }
  copyUntil(in.size(), 0);
  tokens->swap(out);
}

}  // namespace qv
