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
    const unsigned n = 2 * top;
    const uint32_t below = v - (uint32_t(1) << top);
    // Data bits to the odd places, continue bits 1 at the even places above bit 0.
    const uint64_t pairs = Spread(below) << 1 | (0x5555555555555554ull & ((uint64_t(1) << n) - 1));
    if (n > 32) Bits(uint32_t(pairs >> 32), n - 32);
    Bits(uint32_t(pairs), n > 32 ? 32 : n);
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
  // Moves bit i of x to bit 2i.
  static uint64_t Spread(uint32_t x) {
    uint64_t v = x;
    v = (v | v << 16) & 0x0000FFFF0000FFFFull;
    v = (v | v << 8) & 0x00FF00FF00FF00FFull;
    v = (v | v << 4) & 0x0F0F0F0F0F0F0F0Full;
    v = (v | v << 2) & 0x3333333333333333ull;
    v = (v | v << 1) & 0x5555555555555555ull;
    return v;
  }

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
