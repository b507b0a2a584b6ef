// The thorough parser. The block format has no entropy coder, so every code
// has a fixed size in bits and a shortest path over the positions is the
// smallest stream for the matches found. The path is searched segment by
// segment; each position keeps its cheapest arrival and that arrival's last
// offset, which prices the repeat matches leaving it.
#include <algorithm>

#include "package/block_cost_model.h"
#include "package/block_parsers.h"

namespace qv {
namespace {

constexpr size_t kSegment = 1 << 14;
constexpr size_t kStates = 2;  // arrivals kept per position, with distinct last offsets

struct Arrival {
  uint32_t bits;        // cheapest total from the segment start
  uint32_t length;      // of the step that arrives here (1: single byte)
  uint32_t offset;      // of that step (0: single byte)
  uint32_t lastOffset;  // after that step
  uint32_t from;        // which arrival at the step's start
};

class OptimalParser {
 public:
  OptimalParser(const ParseInput& in, const MatchFinderParams& params)
      : in_(in), finder_(in.data, in.n, params), nice_(params.niceLength),
        arrivals_((std::min(kSegment, in.n) + 1) * kStates) {}

  void Run(std::vector<Token>* tokens) {
    size_t pos = 0;
    while (pos < in_.n) pos = Segment(pos, tokens);
  }

 private:
  // Lengths worth an arrival of their own: all short ones, then only the
  // longest of each gamma size (the copy's own longest length is added too).
  bool KeyLength(uint32_t sent) const { return sent <= dense_ || ((sent + 1) & sent) == 0; }

  // Keeps the kStates cheapest arrivals at i, sorted, one per last offset.
  void Relax(size_t i, uint32_t bits, uint32_t length, uint32_t offset, uint32_t lastOffset,
             uint32_t from) {
    Arrival* a = &arrivals_[i * kStates];
    size_t k = 0;
    while (k < kStates && a[k].bits <= bits) {
      if (a[k].lastOffset == lastOffset) return;  // as cheap or cheaper already
      ++k;
    }
    if (k == kStates) return;
    // Drop the entry with the same last offset further down, or the last one.
    size_t drop = kStates - 1;
    for (size_t j = k; j < kStates; ++j) {
      if (a[j].bits != ~0u && a[j].lastOffset == lastOffset) {
        drop = j;
        break;
      }
    }
    for (size_t j = drop; j > k; --j) a[j] = a[j - 1];
    a[k] = Arrival{bits, length, offset, lastOffset, from};
  }

  // Parses from start to the end of a segment, or up to a long copy that is
  // taken as it stands. Returns where the next segment starts.
  size_t Segment(size_t start, std::vector<Token>* tokens) {
    const size_t end = std::min(in_.n, start + kSegment);
    const size_t span = end - start;
    for (size_t j = 0; j < (span + 1) * kStates; ++j) arrivals_[j].bits = ~0u;
    arrivals_[0] = Arrival{0, 0, 0, lastOffset_, 0};

    for (size_t i = 0; i < span; ++i) {
      const size_t pos = start + i;
      const uint32_t room = uint32_t(std::min<size_t>(span - i, 0xFFFFFFF0u));
      uint32_t repeatLength = 0;
      for (size_t s = 0; s < kStates; ++s) {
        const Arrival& st = arrivals_[i * kStates + s];
        if (st.bits == ~0u) break;
        Relax(i + 1, st.bits + in_.singleCost[pos], 1, 0, st.lastOffset, uint32_t(s));
        // Repeat match from this arrival's last offset.
        if (room >= 2 && st.lastOffset <= pos) {
          // Only the best arrival may take a long copy at once (below), so
          // the others need not look further than that.
          const uint32_t len =
              finder_.CommonLength(pos - st.lastOffset, pos, s == 0 ? room : std::min(room, nice_));
          for (uint32_t l = 2; l <= len; ++l) {
            if (l != len && !KeyLength(l)) continue;
            Relax(i + l, st.bits + RepeatMatchBits(l), l, st.lastOffset, st.lastOffset, uint32_t(s));
          }
          if (s == 0) repeatLength = len;
        }
      }
      const Arrival cur = arrivals_[i * kStates];
      const size_t count = finder_.Find(pos, candidates_);
      if (room < 2) continue;
      // A long copy ends the segment here: take it without weighing the rest.
      const uint32_t longest = count > 0 ? candidates_[count - 1].length : 0;
      if (std::max(longest, repeatLength) >= nice_) {
        const bool repeat = repeatLength >= longest;
        const uint32_t offset = repeat ? cur.lastOffset : candidates_[count - 1].offset;
        const uint32_t length =
            repeat ? repeatLength
                   : uint32_t(std::min<size_t>(longest, in_.n - pos));  // may pass the segment end
        Commit(i, tokens);
        tokens->push_back(Token{length, offset});
        lastOffset_ = offset;
        for (size_t p = pos + 1; p < pos + length; ++p) finder_.Skip(p);
        return pos + length;
      }
      uint32_t shorter = 1;  // lengths up to here went to nearer candidates
      for (size_t k = 0; k < count; ++k) {
        const MatchCandidate& c = candidates_[k];
        const uint32_t top = std::min(c.length, room);
        if (c.offset != cur.lastOffset) {
          const uint32_t bonus = LengthBonus(c.offset);
          for (uint32_t len = shorter + 1; len <= top; ++len) {
            if (len != top && !KeyLength(len - bonus)) continue;
            const unsigned bits = MatchBits(c.offset, len, cur.lastOffset, in_.indexWidth);
            if (bits < kInfiniteBits) Relax(i + len, cur.bits + bits, len, c.offset, c.offset, 0);
          }
        }
        shorter = std::max(shorter, top);
      }
    }
    Commit(span, tokens);
    return end;
  }

  // Appends the cheapest path from the segment start to arrival `last`.
  void Commit(size_t last, std::vector<Token>* tokens) {
    path_.clear();
    size_t state = 0;
    for (size_t i = last; i > 0;) {
      const Arrival& a = arrivals_[i * kStates + state];
      path_.push_back(Token{a.length, a.offset});
      i -= a.length;
      state = a.from;
    }
    for (size_t k = path_.size(); k-- > 0;) {
      if (path_[k].offset == 0) {
        AppendSingles(tokens, 1);
      } else {
        tokens->push_back(path_[k]);
      }
    }
    lastOffset_ = arrivals_[last * kStates].lastOffset;
  }

  const ParseInput& in_;
  MatchFinder finder_;
  uint32_t nice_;
  static constexpr uint32_t dense_ = 16;
  std::vector<Arrival> arrivals_;
  std::vector<Token> path_;
  MatchCandidate candidates_[MatchFinder::kMaxCandidates];
  uint32_t lastOffset_ = kInitialLastOffset;
};

}  // namespace

std::vector<Token> ParseOptimal(const ParseInput& in, const MatchFinderParams& finder) {
  std::vector<Token> tokens;
  if (in.n == 0) return tokens;
  OptimalParser parser(in, finder);
  parser.Run(&tokens);
  return tokens;
}

}  // namespace qv
