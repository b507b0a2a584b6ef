// Packed blocks: the layout shared by the installer (which only unpacks) and the
// package builder (which packs). Everything about the block format lives here.
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------------
//        0     2  magic "JC" (4A 43)
//        2     4  unpacked size, u32 little-endian
//        6     4  checksum of the unpacked bytes, u32 little-endian (0 = no check)
//       10   4*k  bit stream: k words, each u32 little-endian
//
//   +----+----+---------+---------+---------+---------+-- ... --+---------+
//   | 4A | 43 | unpacked size     | checksum          | word 0  | word k-1|
//   +----+----+---------+---------+---------+---------+-- ... --+---------+
//
// The block does not store its own length; the container knows it. A block is
// exactly header + whole stream words; the last word may be only partly used.
//
// Bits are taken from each word most-significant first, words in order. An
// n-bit field is read most-significant bit first. A gamma number starts at 1
// and takes pairs (data bit, continue bit): v = 2v + data; stop when the
// continue bit is 0. So 2 = "00", 3 = "10", 4 = "0100", 5 = "0110", ...
//
// Codes (prefix first):
//   1   literal:    a field of literal-width bits v; byte (v + base) mod 256
//   01  match:      gamma g.
//                   g = 2: repeat match; gamma n; copy n bytes from last offset.
//                   g > 2: offset = ((g - 3) << index width) | field(index width);
//                          last offset = offset; gamma n; copy n + bonus(offset).
//   000 short:      7-bit o, 2-bit c.
//                   o != 0: copy c + 2 bytes from distance o; last offset = o.
//                   o == 0, c == 0: end of stream.
//                   o == 0, c != 0: index width = field(c + 3).
//   001 4-bit v:    v = 1: one zero byte. v = 2..15: copy one byte from distance
//                   v - 1 (last offset unchanged).
//                   v = 0 then 1: raw runs: 256 bytes of 8-bit fields, then a bit;
//                          1 = another run of 256 follows, 0 = done.
//                   v = 0 then 0: literal width: bit b; width = 7 + b, base = 0;
//                          for width 7 an 8-bit base follows.
//
// Initial state: last offset 1, index width 8, no literal width (every stream
// starts with a literal-width code). A copy takes its bytes one at a time, so a
// copy may overlap its own output (distance 1 repeats the last byte).
//
// The checksum adds each little-endian word w of the data and then XORs in
// f(w) = 2w + 1 + (w >> 31) (mod 2^32). When the length is not a multiple of 4
// the last word is the last four bytes, overlapping the one before. Fewer than
// four bytes have checksum 0, which means "not checked".
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

constexpr uint8_t kBlockMagic0 = 0x4A;  // 'J'
constexpr uint8_t kBlockMagic1 = 0x43;  // 'C'
constexpr size_t kBlockHeaderSize = 10;
constexpr size_t kBlockUnpackedSizeOffset = 2;
constexpr size_t kBlockChecksumOffset = 6;
static_assert(kBlockChecksumOffset + 4 == kBlockHeaderSize, "the stream follows the checksum");
static_assert(kBlockUnpackedSizeOffset + 4 == kBlockChecksumOffset, "the checksum follows the size");

constexpr uint32_t kInitialLastOffset = 1;
constexpr unsigned kInitialIndexWidth = 8;

// Longest distance that a short match (000) and a one-byte copy (001) reach.
constexpr uint32_t kShortMatchMaxOffset = 127;
constexpr uint32_t kShortMatchMinLength = 2;
constexpr uint32_t kShortMatchMaxLength = 5;
constexpr uint32_t kByteCopyMaxDistance = 14;
constexpr uint32_t kRawRunLength = 256;
constexpr uint32_t kGammaRepeatMatch = 2;  // g = 2 in a 01 code: repeat match
constexpr uint32_t kGammaMin = 2;          // the smallest gamma number

// Length bonus of a match with an offset of its own (01 code, g > 2): the
// smallest sendable gamma length is 2, so these are also the shortest such
// matches minus 2.
//   offset 1..127        +4   (shorter copies there are short matches)
//   offset 128..638      +0
//   offset 639..14334    +1
//   offset 14335..65535  +2
//   offset 65536..       +3
constexpr uint32_t kBonusLimitNear = 128;      // below: +4
constexpr uint32_t kBonusLimit1 = 639;         // from here: +1
constexpr uint32_t kBonusLimit2 = 14335;       // from here: +2
constexpr uint32_t kBonusLimit3 = 65536;       // from here: +3

constexpr uint32_t LengthBonus(uint32_t offset) {
  return (offset < kBonusLimitNear ? 4u : 0u) + (offset >= kBonusLimit1 ? 1u : 0u) +
         (offset >= kBonusLimit2 ? 1u : 0u) + (offset >= kBonusLimit3 ? 1u : 0u);
}

// Checksum of n bytes as stored in the header; 0 for fewer than 4 bytes.
uint32_t BlockChecksum(const uint8_t* data, size_t n);

// Reads the header's unpacked size. False when the block is too short for a
// header or does not start with "JC".
bool ReadBlockUnpackedSize(const uint8_t* block, size_t blockSize, uint32_t* size);

// Unpacks the block into out. Returns the number of bytes produced, or 0 when
// the block is missing, lacks "JC", is corrupt (a distance before the start of
// the output, output beyond outCapacity or beyond the header's unpacked size, a
// stream that runs past blockSize, a literal before any literal-width code, a
// stream that ends short of the header's unpacked size) or fails its checksum.
// Nothing outside block[0, blockSize) is read and nothing outside
// out[0, outCapacity) is written. On failure out may hold partial output.
// Allocates nothing.
uint32_t UnpackBlock(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outCapacity);

}  // namespace qv
