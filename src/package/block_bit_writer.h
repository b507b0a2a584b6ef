// The packer's side of the bit stream: fields most-significant bit first,
// collected into 32-bit words that are stored little-endian.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class BlockBitWriter {
 public:
  explicit BlockBitWriter(std::vector<uint8_t>* out) : out_(out) {}

  // Appends the low n bits of value, 0 <= n <= 32.
  void Bits(uint32_t value, unsigned n) {
    if (n == 0) return;
    acc_ = (acc_ << n) | (value & (n == 32 ? 0xFFFFFFFFu : ((uint32_t(1) << n) - 1)));
    pending_ += n;
    if (pending_ >= 32) {
      pending_ -= 32;
      PutWord(uint32_t(acc_ >> pending_));
    }
  }

  // A gamma number v >= 2: the bits below the leading 1, each followed by a
  // continue bit, 1 while more follow.
  void Gamma(uint32_t v) {
    unsigned top = 31;
    while ((v >> top) == 0) --top;
    // Spread the data bits to every other place and set the continue bits.
    uint64_t pairs = 0;
    for (unsigned i = top; i-- > 0;) pairs = (pairs << 2) | ((v >> i) & 1) << 1 | (i > 0 ? 1 : 0);
    unsigned n = 2 * top;
    if (n > 32) {
      Bits(uint32_t(pairs >> 32), n - 32);
      n = 32;
    }
    Bits(uint32_t(pairs), n);
  }

  // Pads the last word with zero bits and stores it.
  void Flush() {
    if (pending_ > 0) {
      PutWord(uint32_t(acc_ << (32 - pending_)));
      pending_ = 0;
    }
  }

  uint64_t BitCount() const { return words_ * 32 + pending_; }

 private:
  void PutWord(uint32_t w) {
    out_->push_back(uint8_t(w));
    out_->push_back(uint8_t(w >> 8));
    out_->push_back(uint8_t(w >> 16));
    out_->push_back(uint8_t(w >> 24));
    ++words_;
  }

  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;  // the low `pending_` bits are not yet stored
  unsigned pending_ = 0;
  uint64_t words_ = 0;
};

}  // namespace qv
