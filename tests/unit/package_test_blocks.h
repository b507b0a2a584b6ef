// Hand-made packed blocks for the package tests: every byte a plain 8-bit
// literal. Independent of the packer, so that package tests can carry packed
// directories and entries before (and regardless of) what the packer makes.
#pragma once

#include <cstdint>
#include <vector>

#include "package/block_format.h"
#include "package/package_format.h"

namespace qv::test {

inline std::vector<uint8_t> LiteralBlock(const std::vector<uint8_t>& data, bool withChecksum = true) {
  std::vector<uint32_t> words;
  unsigned used = 0;
  auto bit = [&](unsigned b) {
    if (used % 32 == 0) words.push_back(0);
    if (b) words.back() |= uint32_t(1) << (31 - used % 32);
    ++used;
  };
  auto bits = [&](uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) bit((v >> i) & 1);
  };
  bits(0b001, 3);  // literal width 8, base 0
  bits(0, 4);
  bit(0);
  bit(1);
  for (uint8_t b : data) {
    bit(1);
    bits(b, 8);
  }
  bits(0, 3 + 7 + 2);  // end of stream
  std::vector<uint8_t> block(kBlockHeaderSize + 4 * words.size());
  block[0] = kBlockMagic0;
  block[1] = kBlockMagic1;
  StoreLe32(block.data() + kBlockUnpackedSizeOffset, static_cast<uint32_t>(data.size()));
  StoreLe32(block.data() + kBlockChecksumOffset, withChecksum ? BlockChecksum(data.data(), data.size()) : 0);
  for (size_t i = 0; i < words.size(); ++i) StoreLe32(block.data() + kBlockHeaderSize + 4 * i, words[i]);
  return block;
}

}  // namespace qv::test
