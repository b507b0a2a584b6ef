// The fast parser: at each position take the copy that saves the most bits
// over single bytes, unless the next position offers a better one.
#include <algorithm>

#include "package/block_cost_model.h"
#include "package/block_parsers.h"

namespace qv {
namespace {

struct Choice {
  uint32_t length = 0;
  uint32_t offset = 0;
  int64_t saving = 0;  // bits saved against single bytes; <= 0: no copy
};

class LazyParser {
 public:
  LazyParser(const ParseInput& in, const MatchFinderParams& params, uint32_t cutoff)
      : in_(in), finder_(in.data, in.n, params), chain_(params.maxChain), cutoff_(cutoff) {}

  // The best copy at pos, given the current last offset. Visits pos in the
  // match finder.
  Choice Evaluate(size_t pos, unsigned maxChain) {
    Choice best;
    const size_t count = finder_.Find(pos, candidates_, maxChain);
    if (pos + 2 > in_.n) return best;
    const uint32_t limit = uint32_t(std::min<size_t>(in_.n - pos, 0xFFFFFFF0u));
    if (lastOffset_ <= pos) {
      const uint32_t len = finder_.CommonLength(pos - lastOffset_, pos, limit);
      if (len >= 2) Consider(pos, lastOffset_, len, &best);
    }
    for (size_t i = 0; i < count; ++i) {
      const MatchCandidate& c = candidates_[i];
      if (c.offset == lastOffset_) continue;
      uint32_t len = c.length;
      if (len < OwnMatchMinLength(c.offset)) {
        if (c.offset > kShortMatchMaxOffset) continue;
        len = std::min(len, kShortMatchMaxLength);
      }
      Consider(pos, c.offset, len, &best);
    }
    return best;
  }

  void Run(unsigned lazySteps, std::vector<Token>* tokens) {
    size_t pos = 0;
    Choice current = Evaluate(pos, chain_);
    unsigned deferrals = 0;
    while (pos < in_.n) {
      if (current.saving <= 0) {
        AppendSingles(tokens, 1);
        ++pos;
        deferrals = 0;
        if (pos < in_.n) current = Evaluate(pos, chain_);
        continue;
      }
      size_t visited = 1;
      if (deferrals < lazySteps && current.length < cutoff_ && pos + 1 < in_.n) {
        // Would the copy found one byte later save more, this byte paid for?
        // Like zlib, look less hard for a better copy when this one is good.
        const unsigned chain = current.length >= kGoodLength ? chain_ / 4 + 1 : chain_;
        Choice later = Evaluate(pos + 1, chain);
        if (later.saving > current.saving) {
          AppendSingles(tokens, 1);
          ++pos;
          ++deferrals;
          current = later;
          continue;
        }
        visited = 2;
      }
      Emit(pos, current, tokens, visited);
      pos += current.length;
      deferrals = 0;
      if (pos < in_.n) current = Evaluate(pos, chain_);
    }
  }

 private:


  void Consider(size_t pos, uint32_t offset, uint32_t length, Choice* best) {
    const unsigned bits = MatchBits(offset, length, lastOffset_, in_.indexWidth);
    if (bits >= kInfiniteBits) return;
    int64_t singles = 0;
    const uint32_t exact = std::min<uint32_t>(length, 32);
    for (uint32_t i = 0; i < exact; ++i) singles += in_.singleCost[pos + i];
    singles += int64_t(length - exact) * 8;  // long copies win either way
    const int64_t saving = singles - int64_t(bits);
    if (saving > best->saving) *best = Choice{length, offset, saving};
  }

  // Emits the copy at pos; positions up to pos + visited - 1 are already in
  // the match finder.
  void Emit(size_t pos, const Choice& c, std::vector<Token>* tokens, size_t visited) {
    tokens->push_back(Token{c.length, c.offset});
    lastOffset_ = c.offset;
    for (size_t p = pos + visited; p < pos + c.length; ++p) finder_.Skip(p);
  }

  const ParseInput& in_;
  MatchFinder finder_;
  unsigned chain_;
  uint32_t cutoff_;  // copies at least this long are taken at once
  static constexpr uint32_t kGoodLength = 8;
  MatchCandidate candidates_[MatchFinder::kMaxCandidates];
  uint32_t lastOffset_ = 1;
};

}  // namespace

std::vector<Token> ParseLazy(const ParseInput& in, const MatchFinderParams& finder,
                             unsigned lazySteps, uint32_t cutoff) {
  std::vector<Token> tokens;
  if (in.n == 0) return tokens;
  LazyParser parser(in, finder, cutoff);
  parser.Run(lazySteps, &tokens);
  return tokens;
}

}  // namespace qv
