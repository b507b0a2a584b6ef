// What the packer's parsers produce and the encoder consumes: the data cut
// into single bytes and copies, plus the literal-width regions and index
// widths that the stream switches to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// offset 0: `length` single bytes (the encoder sends each as a zero byte, a
// one-byte copy or a literal, whichever is cheapest).
// offset kRawRunToken: `length` (a multiple of 256) bytes as chained raw runs.
// other offsets: a copy of length >= 2 from that offset.
struct Token {
  uint32_t length;
  uint32_t offset;
};
constexpr uint32_t kRawRunToken = 0xFFFFFFFFu;

// Appends single bytes, merging them into the previous token when it is one.
inline void AppendSingles(std::vector<Token>* tokens, uint32_t count) {
  if (!tokens->empty() && tokens->back().offset == 0 && tokens->back().length <= 0xFFFFFFFFu - count) {
    tokens->back().length += count;
  } else {
    tokens->push_back(Token{count, 0});
  }
}

// From `start` on, literals use this width (7 or 8) and base.
struct LiteralRegion {
  uint32_t start;
  uint8_t width;
  uint8_t base;
};

// From `start` on, matches with an offset of their own use this index width.
struct IndexWidthRegion {
  uint32_t start;
  uint8_t width;
};

// Replaces stretches of tokens that cost more than raw runs (8 bits a byte)
// by raw runs. singleCost is per position (see SingleByteCosts).
void PlaceRawRuns(size_t n, const uint8_t* singleCost, unsigned indexWidth,
                  std::vector<Token>* tokens);

struct StreamPlan {
  std::vector<LiteralRegion> literals;  // sorted; the first starts at 0
  std::vector<IndexWidthRegion> indexWidths;  // sorted; the first starts at 0
};

// Bits of the cheapest single-byte code at every position under the literal
// regions: 7 for a zero byte or a byte seen in the last 14, else a literal of
// the region's width; a byte outside a width-7 region's range pays for the
// switch to width 8 and back.
std::vector<uint8_t> SingleByteCosts(const uint8_t* data, size_t n,
                                     const std::vector<LiteralRegion>& regions);

// True when the byte at pos can be sent as a one-byte copy (distance 1..14);
// *distance receives the nearest such distance.
inline bool FindNearByte(const uint8_t* data, size_t pos, uint32_t* distance) {
  const uint8_t b = data[pos];
  const size_t reach = pos < 14 ? pos : 14;
  for (size_t d = 1; d <= reach; ++d) {
    if (data[pos - d] == b) {
      *distance = uint32_t(d);
      return true;
    }
  }
  return false;
}

}  // namespace qv
