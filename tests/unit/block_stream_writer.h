// A bit writer for hand-made packed blocks in tests. It writes the codes from
// the block layout one bit at a time, deliberately without any of the packer's
// code, so that decoder tests do not trust the packer.
#pragma once

#include <cstdint>
#include <vector>

#include "package/block_format.h"

namespace qv::test {

class StreamWriter {
 public:
  // n bits of value, most significant first.
  StreamWriter& Bits(uint64_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) Bit(unsigned((value >> i) & 1));
    return *this;
  }
  StreamWriter& Bit(unsigned b) {
    if (used_ % 32 == 0) words_.push_back(0);
    if (b) words_.back() |= uint32_t(1) << (31 - used_ % 32);
    ++used_;
    return *this;
  }
  // Gamma number v >= 2: the bits after the leading 1, each followed by a
  // continue bit (1 = more follow).
  StreamWriter& Gamma(uint64_t v) {
    int top = 63;
    while (((v >> top) & 1) == 0) --top;
    for (int i = top - 1; i >= 0; --i) {
      Bit(unsigned((v >> i) & 1));
      Bit(i > 0 ? 1 : 0);
    }
    return *this;
  }

  StreamWriter& Width8() { return Bits(0b001, 3).Bits(0, 4).Bit(0).Bit(1); }
  StreamWriter& Width7(uint8_t base) { return Bits(0b001, 3).Bits(0, 4).Bit(0).Bit(0).Bits(base, 8); }
  StreamWriter& Literal(uint32_t v, unsigned width) { return Bit(1).Bits(v, width); }
  StreamWriter& Match(uint64_t offset, uint64_t gammaLength, unsigned indexWidth) {
    Bits(0b01, 2).Gamma((offset >> indexWidth) + 3);
    return Bits(offset & ((uint64_t(1) << indexWidth) - 1), indexWidth).Gamma(gammaLength);
  }
  StreamWriter& Repeat(uint64_t length) { return Bits(0b01, 2).Gamma(2).Gamma(length); }
  StreamWriter& Short(uint32_t offset, uint32_t length) {
    return Bits(0b000, 3).Bits(offset, 7).Bits(length - 2, 2);
  }
  StreamWriter& IndexWidth(unsigned count, uint32_t width) {
    return Bits(0b000, 3).Bits(0, 7).Bits(count, 2).Bits(width, count + 3);
  }
  StreamWriter& ZeroByte() { return Bits(0b001, 3).Bits(1, 4); }
  StreamWriter& ByteCopy(uint32_t distance) { return Bits(0b001, 3).Bits(distance + 1, 4); }
  // Raw runs of 256 bytes each; bytes.size() must be a multiple of 256.
  StreamWriter& RawRuns(const std::vector<uint8_t>& bytes) {
    Bits(0b001, 3).Bits(0, 4).Bit(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
      Bits(bytes[i], 8);
      if (i % 256 == 255) Bit(i + 1 < bytes.size() ? 1 : 0);
    }
    return *this;
  }
  StreamWriter& End() { return Bits(0b000, 3).Bits(0, 9); }

  const std::vector<uint32_t>& Words() const { return words_; }
  uint64_t BitCount() const { return used_; }

  // The block: header with the given size and checksum, then the words.
  std::vector<uint8_t> Block(uint32_t unpackedSize, uint32_t checksum) const {
    std::vector<uint8_t> block = {kBlockMagic0, kBlockMagic1};
    PutWord(block, unpackedSize);
    PutWord(block, checksum);
    for (uint32_t w : words_) PutWord(block, w);
    return block;
  }
  // The block for this expected output, with its real checksum.
  std::vector<uint8_t> BlockFor(const std::vector<uint8_t>& expected) const {
    return Block(uint32_t(expected.size()), BlockChecksum(expected.data(), expected.size()));
  }

 private:
  static void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  }

  std::vector<uint32_t> words_;
  uint64_t used_ = 0;
};

}  // namespace qv::test
