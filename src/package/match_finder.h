// Finds earlier occurrences of the bytes at a position: hash chains over 4-byte
// prefixes, plus the most recent 2- and 3-byte prefixes for the short copies
// that the block format makes cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct MatchCandidate {
  uint32_t length;
  uint32_t offset;
};

struct MatchFinderParams {
  unsigned windowLog = 20;  // offsets up to 2^windowLog - 1
  unsigned hashLog = 18;
  unsigned maxChain = 32;   // chain links followed per search
  uint32_t niceLength = 64; // stop searching at a match this long
  // true: report every length with its nearest offset (for the optimal
  // parse); false: look at the short-prefix tables only when the chain
  // found nothing (faster, for the lazy parse).
  bool nearestFirst = true;
};

class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t n, const MatchFinderParams& params);

  // Positions must be visited in order, each exactly once, by Find or Skip.
  // Find writes matches of strictly increasing length and returns how many;
  // out needs room for kMaxCandidates.
  static constexpr size_t kMaxCandidates = 64;
  size_t Find(size_t pos, MatchCandidate* out) { return Find(pos, out, params_.maxChain); }
  // The same, following at most maxChain chain links.
  size_t Find(size_t pos, MatchCandidate* out, unsigned maxChain);
  void Skip(size_t pos);

  // Length of the common prefix of data[a..] and data[b..], a < b, at most limit.
  uint32_t CommonLength(size_t a, size_t b, uint32_t limit) const;

 private:
  void Insert(size_t pos, uint32_t h4, uint32_t h3, uint32_t h2);
  uint32_t Hash2(uint32_t v) const;

  const uint8_t* data_;
  size_t n_;
  MatchFinderParams params_;
  uint32_t windowMask_;
  unsigned head2Log_;
  std::vector<uint32_t> head4_;  // position + 1, 0 = empty
  std::vector<uint32_t> head3_;
  std::vector<uint32_t> head2_;
  std::vector<uint32_t> chain_;  // previous position + 1 with the same 4-byte hash
};

}  // namespace qv
