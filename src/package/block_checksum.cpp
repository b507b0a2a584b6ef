// The block checksum: a running sum of little-endian words, each step also
// XORed with 2w + 1 + (w >> 31). Cheap enough to run after every unpack.
#include "base/little_endian.h"
#include "package/block_format.h"

namespace qv {
namespace {

inline uint32_t Mix(uint32_t s, uint32_t w) {
  s += w;
  return s ^ (2 * w + 1 + (w >> 31));
}

}  // namespace

uint32_t BlockChecksum(const uint8_t* data, size_t n) {
  if (data == nullptr || n < 4) return 0;
  uint32_t s = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) s = Mix(s, LoadLe32(data + i));
  // A tail of 1..3 bytes: the last four bytes, overlapping the word before.
  if (i != n) s = Mix(s, LoadLe32(data + n - 4));
  return s;
}

}  // namespace qv
