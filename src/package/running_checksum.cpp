#include "package/running_checksum.h"

#include "base/little_endian.h"

namespace qv {
namespace {

inline uint32_t Mix(uint32_t s, uint32_t w) {
  s += w;
  return s ^ (2 * w + 1 + (w >> 31));
}

}  // namespace

void RunningChecksum::Add(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size;) {
    const size_t fill = count_ % 4;
    if (fill == 0 && size - i >= 4) {
      // Whole words straight from the input.
      size_t words = (size - i) / 4;
      for (; words > 0; --words, i += 4, count_ += 4) sum_ = Mix(sum_, LoadLe32(data + i));
      for (int k = 0; k < 4; ++k) last4_[k] = data[i - 4 + k];
      continue;
    }
    pending_[fill] = data[i];
    last4_[0] = last4_[1];
    last4_[1] = last4_[2];
    last4_[2] = last4_[3];
    last4_[3] = data[i];
    ++i;
    ++count_;
    if (count_ % 4 == 0) sum_ = Mix(sum_, LoadLe32(pending_));
  }
}

uint32_t RunningChecksum::Value() const {
  if (count_ < 4) return 0;
  // A tail of 1..3 bytes: the last four bytes, overlapping the word before.
  return count_ % 4 == 0 ? sum_ : Mix(sum_, LoadLe32(last4_));
}

}  // namespace qv
