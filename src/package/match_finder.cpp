/*
 * Finds earlier copies of the bytes at each position of one buffer. Positions are visited in order
 * through Find or Skip, and each visit records the position in three tables: the latest position
 * per 2-byte and per 3-byte prefix, and a 4-byte hash head whose older entries are linked through
 * chain_, a ring the size of the window. Find reads candidates from those tables and checks each
 * byte by byte with CommonLength. It keeps a candidate only when it is longer than the best so
 * far, so its output rises in length. Every table slot holds position + 1, so 0 means empty.
 */
#include "package/match_finder.h"

#include <algorithm>
#include <cstring>

#include "package/block_format.h"

namespace qv {
namespace {

// memcpy allows unaligned reads, in native byte order.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline unsigned LowestSetByte(uint64_t x) {  // x != 0, in memory order (little-endian)
#if defined(__GNUC__) || defined(__clang__)
  return unsigned(__builtin_ctzll(x)) / 8;
#else
  unsigned n = 0;
  while ((x & 0xFF) == 0) {
    x >>= 8;
    ++n;
  }
  return n;
#endif
}

constexpr unsigned kHash3Log = 16;
// Beyond these distances a copy of 2 (or 3) bytes has no code, or none that
// beats single bytes.
constexpr size_t kMaxDistance2 = kBonusLimit1 - 1;
constexpr size_t kMaxDistance3 = kBonusLimit2 - 1;

// The smallest log with 2^log >= n; for example, n = 1001 gives 10.
unsigned CeilLog2(size_t n) {
  unsigned log = 0;
  while ((size_t(1) << log) < n) ++log;
  return log;
}

}  // namespace

MatchFinder::MatchFinder(const uint8_t* data, size_t n, const MatchFinderParams& params)
    : data_(data), n_(n), params_(params) {
  // Small inputs get small tables: the builder packs thousands of small files.
  const unsigned sizeLog = std::max(8u, CeilLog2(n + 1));
  // For example, n = 1000 gives sizeLog 10, a window of 2^10 and 2^11 heads for each hash table.
  params_.windowLog = std::min(params_.windowLog, sizeLog);
  params_.hashLog = std::min(params_.hashLog, sizeLog + 1);
  windowMask_ = (uint32_t(1) << params_.windowLog) - 1;
  head4_.assign(size_t(1) << params_.hashLog, 0);
  head3_.assign(size_t(1) << std::min(kHash3Log, sizeLog + 1), 0);
  // Small inputs fold the two bytes into a smaller table; a clash only costs
  // a candidate, since every candidate is compared byte by byte.
  head2Log_ = std::min(16u, sizeLog + 1);
  head2_.assign(size_t(1) << head2Log_, 0);
  chain_.assign(size_t(1) << params_.windowLog, 0);
}

uint32_t MatchFinder::Hash2(uint32_t v) const {
  const uint32_t two = v & 0xFFFF;
  // With 16 bits, the two bytes index the table directly and never clash; smaller tables keep the
  // top head2Log_ bits of a multiplicative hash.
  return head2Log_ == 16 ? two : (two * 2654435761u) >> (32 - head2Log_);
}

uint32_t MatchFinder::CommonLength(size_t a, size_t b, uint32_t limit) const {
  const uint8_t* pa = data_ + a;
  const uint8_t* pb = data_ + b;
  uint32_t len = 0;
  // Eight bytes are compared at a time, and the lowest nonzero byte of the XOR is the first
  // mismatch; no read goes past limit bytes from either start.
  while (len + 8 <= limit) {
    uint64_t x = Load64(pa + len) ^ Load64(pb + len);
    if (x != 0) return len + LowestSetByte(x);
    len += 8;
  }
  while (len < limit && pa[len] == pb[len]) ++len;
  return len;
}

void MatchFinder::Insert(size_t pos, uint32_t h4, uint32_t h3, uint32_t h2) {
  const uint32_t stored = uint32_t(pos + 1);
  // A position enters a table only when all of that prefix's bytes exist, so a hash of partial
  // bytes at the tail is never stored.
  if (pos + 4 <= n_) {
    chain_[pos & windowMask_] = head4_[h4];
    head4_[h4] = stored;
  }
  if (pos + 3 <= n_) head3_[h3] = stored;
  if (pos + 2 <= n_) head2_[h2] = stored;
}

void MatchFinder::Skip(size_t pos) {
  uint32_t h4 = 0, h3 = 0, h2 = 0;
  if (pos + 4 <= n_) {
    const uint32_t v = Load32(data_ + pos);
    h4 = (v * 2654435761u) >> (32 - params_.hashLog);
    h3 = ((v & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Log) & uint32_t(head3_.size() - 1);
    h2 = Hash2(v);
  } else if (pos + 2 <= n_) {
    uint32_t v = uint32_t(data_[pos]) | uint32_t(data_[pos + 1]) << 8;
    if (pos + 3 <= n_) {
      v |= uint32_t(data_[pos + 2]) << 16;
      h3 = (v * 2654435761u) >> (32 - kHash3Log) & uint32_t(head3_.size() - 1);
    }
    h2 = Hash2(v);
  }
  Insert(pos, h4, h3, h2);
}

size_t MatchFinder::Find(size_t pos, MatchCandidate* out, unsigned maxChain) {
  size_t count = 0;
  // Fewer than 2 bytes are left, so no match can exist; Skip stores nothing here, and the visit
  // still counts.
  if (pos + 2 > n_) {
    Skip(pos);
    return 0;
  }
  const size_t remaining = n_ - pos;
  const uint32_t limit = remaining > 0xFFFFFFF0u ? 0xFFFFFFF0u : uint32_t(remaining);
  const uint32_t nice = std::min(params_.niceLength, limit);
  // Starting at 1 means only copies of 2 or more bytes are reported.
  uint32_t best = 1;

  uint32_t h4 = 0, h3 = 0, h2 = 0;
  uint32_t v = uint32_t(data_[pos]) | uint32_t(data_[pos + 1]) << 8;
  if (pos + 4 <= n_) {
    v = Load32(data_ + pos);
  } else if (pos + 3 <= n_) {
    v |= uint32_t(data_[pos + 2]) << 16;
  }
  h2 = Hash2(v);
  h3 = ((v & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Log) & uint32_t(head3_.size() - 1);
  // Near the end, h4 and h3 come from partial bytes; the pos + 4 and pos + 3 guards keep them from
  // being looked up or stored.
  h4 = (v * 2654435761u) >> (32 - params_.hashLog);

  auto consider = [&](uint32_t stored, size_t maxDistance) {
    if (stored == 0) return;
    const size_t c = stored - 1;
    const size_t distance = pos - c;
    if (distance > maxDistance || best >= limit) return;
    // A candidate can beat best only if its byte at index best matches, which is a cheap test
    // before the full compare.
    if (data_[c + best] != data_[pos + best]) return;
    const uint32_t len = CommonLength(c, pos, limit);
    if (len > best) {
      best = len;
      out[count++] = MatchCandidate{len, uint32_t(distance)};
    }
  };

  auto walkChain = [&](unsigned steps) {
    const size_t window = windowMask_;  // the oldest chain slot still intact
    uint32_t stored = head4_[h4];
    for (; stored != 0 && steps > 0; --steps) {
      const size_t c = stored - 1;
      if (pos - c > window) break;
      consider(stored, window);
      // The walk stops at a long enough match, or when out holds kMaxCandidates.
      if (best >= nice || count == kMaxCandidates) break;
      stored = chain_[c & windowMask_];
    }
  };
  if (params_.nearestFirst) {
    // Every length with its nearest offset, as the optimal parse wants them.
    consider(head2_[h2], kMaxDistance2);
    if (pos + 3 <= n_) consider(head3_[h3], kMaxDistance3);
    if (pos + 4 <= n_ && best < nice) walkChain(maxChain);
  } else {
    // The longest first; the short tables only when the chain found nothing.
    if (pos + 4 <= n_) walkChain(maxChain);
    if (best < 3 && pos + 3 <= n_) consider(head3_[h3], kMaxDistance3);
    if (best < 2) consider(head2_[h2], kMaxDistance2);
  }
  // The position is inserted only after the search, so it never finds itself at distance 0.
  Insert(pos, h4, h3, h2);
  return count;
}

}  // namespace qv
