// Exact sizes in bits of the codes of the block stream, for the packer's
// parsers. The format has no entropy coder, so these costs are not estimates:
// a parse that minimises them minimises the block.
#pragma once

#include <cstdint>

#include "package/block_format.h"

namespace qv {

constexpr unsigned kInfiniteBits = 1u << 28;

inline unsigned FloorLog2(uint32_t v) {  // v != 0
#if defined(__GNUC__) || defined(__clang__)
  return 31u - unsigned(__builtin_clz(v));
#else
  unsigned n = 0;
  while (v >>= 1) ++n;
  return n;
#endif
}

// A gamma number v >= 2 takes two bits for every bit below its leading 1.
inline unsigned GammaBits(uint32_t v) { return 2 * FloorLog2(v); }

constexpr unsigned kLiteral8Bits = 1 + 8;
constexpr unsigned kLiteral7Bits = 1 + 7;
constexpr unsigned kByteCodeBits = 3 + 4;           // zero byte or one-byte copy
constexpr unsigned kShortMatchBits = 3 + 7 + 2;
constexpr unsigned kWidth8CodeBits = 3 + 4 + 1 + 1;
constexpr unsigned kWidth7CodeBits = 3 + 4 + 1 + 1 + 8;
constexpr unsigned kRawRunStartBits = 3 + 4 + 1;    // then 8 per byte and 1 per run
constexpr unsigned kEndCodeBits = 3 + 9;

inline unsigned IndexWidthCodeBits(unsigned width) {
  return width < 16 ? 3 + 7 + 2 + 4 : (width < 32 ? 3 + 7 + 2 + 5 : 3 + 7 + 2 + 6);
}

inline unsigned RepeatMatchBits(uint32_t length) { return 2 + 2 + GammaBits(length); }

// Shortest match with an offset of its own at this offset.
inline uint32_t OwnMatchMinLength(uint32_t offset) { return kGammaMin + LengthBonus(offset); }

// The offset part of a match with an offset of its own: prefix, high part, low bits.
inline unsigned OwnOffsetBits(uint32_t offset, unsigned indexWidth) {
  return 2 + GammaBits((offset >> indexWidth) + 3) + indexWidth;
}

// Requires length >= OwnMatchMinLength(offset).
inline unsigned OwnMatchBits(uint32_t offset, uint32_t length, unsigned indexWidth) {
  return OwnOffsetBits(offset, indexWidth) + GammaBits(length - LengthBonus(offset));
}

// The cheapest code for a copy of length >= 2 from offset, as the encoder
// chooses it; kInfiniteBits when no code can express it.
inline unsigned MatchBits(uint32_t offset, uint32_t length, uint32_t lastOffset,
                          unsigned indexWidth) {
  if (offset == lastOffset) return RepeatMatchBits(length);
  if (offset <= kShortMatchMaxOffset && length <= kShortMatchMaxLength) return kShortMatchBits;
  if (length < OwnMatchMinLength(offset)) return kInfiniteBits;
  return OwnMatchBits(offset, length, indexWidth);
}

}  // namespace qv
