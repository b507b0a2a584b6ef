// Stream census: walks a packed block's bit stream and counts, for every kind
// of code, how many there are, how many bits they take and how many bytes
// they produce. The benchmark uses it to show where a block's bits go, and
// what the literals would cost if they were entropy coded (the format sends
// each literal in a plain 7- or 8-bit field).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::bench {

enum CodeKind {
  kLiteralCode,      // 1 + a field of the literal width
  kByteCode,         // 001 + 4 bits: a zero byte or a one-byte copy
  kShortMatchCode,   // 000 + 7 + 2 bits
  kOwnMatchCode,     // 01 + gamma offset high part + low bits + gamma length
  kRepeatMatchCode,  // 01 + gamma 2 + gamma length
  kRawRunCode,       // 001 0000 1 + 256 bytes of 8 bits + 1 bit per run
  kControlCode,      // literal width, index width, end of stream
  kCodeKinds
};

struct KindCount {
  uint64_t codes = 0;
  uint64_t bits = 0;
  uint64_t bytes = 0;  // bytes of output
};

// The same codes as symbols of an entropy coder laid out like deflate's: one
// alphabet for literals, the one-byte codes and the kinds of copy with their
// length class, one for the offset class of copies with an offset of their
// own; what the class does not say travels as plain extra bits.
constexpr size_t kSymbolNearByte = 256;                      // + v - 1 for the 15 one-byte codes
constexpr size_t kSymbolShortMatch = kSymbolNearByte + 15;   // + c (offset: 7 extra bits)
constexpr size_t kSymbolOwnMatch = kSymbolShortMatch + 4;    // + length class
constexpr size_t kSymbolRepeatMatch = kSymbolOwnMatch + 32;  // + length class
constexpr size_t kSymbolOther = kSymbolRepeatMatch + 32;     // raw runs and control codes
constexpr size_t kMainSymbols = kSymbolOther + 1;
constexpr size_t kOffsetSymbols = 32;

struct StreamCensus {
  std::array<KindCount, kCodeKinds> kinds{};
  uint64_t headerAndPadBits = 0;  // the 10-byte header and the unused end of the last word
  // Literal byte values of this block, for an entropy estimate.
  std::array<uint64_t, 256> literalHistogram{};
  // The symbols above, and the bits that would travel plainly beside them.
  std::array<uint64_t, kMainSymbols> mainHistogram{};
  std::array<uint64_t, kOffsetSymbols> offsetHistogram{};
  uint64_t extraBits = 0;
};

// Adds the census of one block to *census and rebuilds its bytes into
// *rebuilt (so that the caller can check the walk against the original).
// False when the block is not a well-formed stream (the census then holds a
// partial count).
bool CountStream(const uint8_t* block, size_t size, StreamCensus* census, std::vector<uint8_t>* rebuilt);

// Bits that a Huffman code built for this histogram needs for its symbols
// (code lengths from the exact Huffman construction; the code table itself
// is not counted).
uint64_t HuffmanBits(const uint64_t* histogram, size_t symbols);

// Bits of a simple code table for a histogram: which symbols occur (one bit
// each) and a 4-bit code length for each that does. 0 when none occurs.
uint64_t TableBits(const uint64_t* histogram, size_t symbols);

}  // namespace qv::bench
