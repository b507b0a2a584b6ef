/*
 * Walks the bit stream of one packed block, decoding each code far enough to rebuild the output
 * bytes, and tallies per code kind how many codes there are, how many bits they take and how many
 * bytes they make, together with histograms of entropy-coder symbols. BitCounter is the only
 * reader: CountStream asks it for single bits, fixed fields and gamma numbers, and reads its
 * running bit count before and after each code to charge that code's kind. Matches copy from the
 * bytes rebuilt so far, so the walk must run strictly in order from the first code to the end
 * code. HuffmanBits and TableBits afterwards price the collected histograms without touching the
 * stream.
 */
#include "stream_census.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "package/block_format.h"

namespace qv::bench {
namespace {

// Index of the highest set bit, used as the size class of lengths and offsets: 1 gives 0, 5 gives
// 2, 39 gives 5; the builtin is undefined for 0, hence the precondition.
unsigned FloorLog2(uint32_t v) {  // v != 0
  return 31u - unsigned(__builtin_clz(v));
}

// Reads the stream bit by bit, counting the bits taken; refuses to read past
// the block.
class BitCounter {
 public:
  BitCounter(const uint8_t* words, size_t size) : words_(words), size_(size) {}

  bool Bit(uint32_t* bit) {
    // Bits come out of little-endian 32-bit words, most significant bit first: with 33 bits taken
    // the word starts at byte 4 and bit 30 is next. A trailing piece shorter than 4 bytes is never
    // read.
    const uint64_t byte = (taken_ / 32) * 4;
    if (byte + 4 > size_) return false;
    const uint32_t w = uint32_t(words_[byte]) | uint32_t(words_[byte + 1]) << 8 |
                       uint32_t(words_[byte + 2]) << 16 | uint32_t(words_[byte + 3]) << 24;
    *bit = (w >> (31 - taken_ % 32)) & 1;
    ++taken_;
    return true;
  }
  bool Field(unsigned n, uint32_t* v) {
    *v = 0;
    for (unsigned i = 0; i < n; ++i) {
      uint32_t b;
      if (!Bit(&b)) return false;
      *v = *v << 1 | b;
    }
    return true;
  }
  // An implicit leading 1 gets one data bit per step, each followed by a continue bit, so the
  // smallest result is 2: data 1, stop 0 gives 3; data 0, go on 1, data 1, stop 0 gives 5.
  bool Gamma(uint32_t* v) {
    *v = 1;
    for (unsigned i = 0; i < 32; ++i) {
      uint32_t data, more;
      if (!Bit(&data) || !Bit(&more)) return false;
      *v = *v << 1 | data;
      if (!more) return true;
    }
    return false;  // longer than any 32-bit number
  }
  uint64_t taken() const { return taken_; }

 private:
  const uint8_t* words_;
  size_t size_;
  uint64_t taken_ = 0;
};

}  // namespace

// The codes start right after the fixed block header and run until the end code; a read past the
// block, a copy reaching before the output or output beyond the header's unpacked size returns
// false with whatever the census has counted so far.
bool CountStream(const uint8_t* block, size_t size, StreamCensus* census, std::vector<uint8_t>* rebuilt) {
  uint32_t unpacked = 0;
  if (!ReadBlockUnpackedSize(block, size, &unpacked)) return false;
  const uint8_t* stream = block + kBlockHeaderSize;
  BitCounter in(stream, size - kBlockHeaderSize);
  // Copies need the bytes before them, so the output is rebuilt as it goes.
  std::vector<uint8_t>& out = *rebuilt;
  out.clear();
  // Capacity for the announced size, with every write checked against that size, means the pushes
  // below never reallocate.
  out.reserve(unpacked);
  unsigned width = 0, indexWidth = kInitialIndexWidth;
  uint32_t base = 0, lastOffset = kInitialLastOffset;
  auto copy = [&](uint32_t distance, uint32_t length) {
    // Refuses distance 0, distances reaching before the rebuilt bytes, and lengths that would
    // overflow the announced size.
    if (distance == 0 || distance > out.size() || length > unpacked - out.size()) return false;
    // Copies byte by byte, so a copy may overlap its own output: distance 1, length 4 after "a"
    // yields "aaaaa".
    for (uint32_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    return true;
  };
  for (;;) {
    const uint64_t start = in.taken();
    const size_t before = out.size();
    CodeKind kind;
    uint32_t b;
    if (!in.Bit(&b)) return false;
    if (b) {  // literal
      uint32_t v;
      // The literal width stays 0 until a width code sets it, so a literal before one fails; the
      // byte wraps with the base, e.g. v 200 plus base 100 gives 44.
      if (width == 0 || !in.Field(width, &v) || out.size() >= unpacked) return false;
      const uint8_t byte = uint8_t(v + base);
      out.push_back(byte);
      ++census->literalHistogram[byte];
      ++census->mainHistogram[byte];
      kind = kLiteralCode;
    } else if (!in.Bit(&b)) {
      return false;
    } else if (b) {  // 01: match
      uint32_t g, length;
      if (!in.Gamma(&g)) return false;
      // A repeat reuses lastOffset, which own and short matches update and which starts at
      // kInitialLastOffset.
      if (g == kGammaRepeatMatch) {
        if (!in.Gamma(&length) || !copy(lastOffset, length)) return false;
        ++census->mainHistogram[kSymbolRepeatMatch + FloorLog2(length)];
        census->extraBits += FloorLog2(length);
        kind = kRepeatMatchCode;
      } else {
        uint32_t low;
        if (!in.Field(indexWidth, &low) || !in.Gamma(&length)) return false;
        // The gamma number less 3 gives the high part above indexWidth low bits: g 4, indexWidth
        // 5, low 7 make offset 39.
        const uint32_t offset = (g - 3) << indexWidth | low;
        // The copy adds LengthBonus of the offset to the coded length, while the histograms class
        // the coded length alone.
        if (offset == 0 || !copy(offset, length + LengthBonus(offset))) return false;
        lastOffset = offset;
        ++census->mainHistogram[kSymbolOwnMatch + FloorLog2(length)];
        ++census->offsetHistogram[FloorLog2(offset)];
        census->extraBits += FloorLog2(length) + FloorLog2(offset);
        kind = kOwnMatchCode;
      }
    } else {
      if (!in.Bit(&b)) return false;
      if (!b) {  // 000
        uint32_t o, c;
        if (!in.Field(7, &o) || !in.Field(2, &c)) return false;
        // A zero 7-bit offset selects control codes: with c 0 the end of the stream, otherwise a
        // new index width in c + 3 bits, 4 to 6 of them.
        if (o != 0) {
          // Short matches copy 2 to 5 bytes from up to 127 back.
          if (!copy(o, c + 2)) return false;
          lastOffset = o;
          ++census->mainHistogram[kSymbolShortMatch + c];
          census->extraBits += 7;
          kind = kShortMatchCode;
        } else if (c == 0) {
          // The end code is tallied here because the break skips the shared tally below; it makes
          // no bytes.
          census->kinds[kControlCode].codes++;
          census->kinds[kControlCode].bits += in.taken() - start;
          ++census->mainHistogram[kSymbolOther];
          break;
        } else {
          uint32_t w;
          if (!in.Field(c + 3, &w)) return false;
          indexWidth = w;
          ++census->mainHistogram[kSymbolOther];
          census->extraBits += 2 + c + 3;
          kind = kControlCode;
        }
      } else {  // 001
        uint32_t v;
        if (!in.Field(4, &v)) return false;
        // Of the 4 bits, 1 writes a zero byte, 2 to 15 copy one byte from 1 to 14 back, and 0
        // leads on to raw runs or a literal width.
        if (v == 1) {
          if (out.size() >= unpacked) return false;
          out.push_back(0);
          ++census->mainHistogram[kSymbolNearByte];
          kind = kByteCode;
        } else if (v >= 2) {
          if (!copy(v - 1, 1)) return false;
          ++census->mainHistogram[kSymbolNearByte + v - 1];
          kind = kByteCode;
        } else {
          if (!in.Bit(&b)) return false;
          if (b) {
            uint32_t more = 1;
            while (more) {
              // Each run is kRawRunLength plain 8-bit bytes followed by one bit asking for another
              // run.
              for (uint32_t i = 0; i < kRawRunLength; ++i) {
                uint32_t byte;
                if (!in.Field(8, &byte) || out.size() >= unpacked) return false;
                out.push_back(uint8_t(byte));
              }
              if (!in.Bit(&more)) return false;
            }
            ++census->mainHistogram[kSymbolOther];
            // The 8 bits left out are the 001, 0000 and 1 that pick this code.
            census->extraBits += in.taken() - start - 8;  // the bytes and the chain bits
            kind = kRawRunCode;
          } else {
            uint32_t wide;
            if (!in.Bit(&wide)) return false;
            // Width 7 carries an 8-bit base added to every later literal, width 8 resets the base
            // to 0; extra bits are 9 or 1 accordingly.
            width = 7 + wide;
            base = 0;
            if (width == 7 && !in.Field(8, &base)) return false;
            ++census->mainHistogram[kSymbolOther];
            census->extraBits += width == 7 ? 9 : 1;
            kind = kControlCode;
          }
        }
      }
    }
    // Shared tally for every code but the end code.
    KindCount& k = census->kinds[kind];
    k.codes++;
    k.bits += in.taken() - start;
    k.bytes += out.size() - before;
  }
  // Pads to whole 32-bit words: 70 bits taken leave 26 unused, 64 leave none.
  census->headerAndPadBits += kBlockHeaderSize * 8 + (32 - in.taken() % 32) % 32;
  // An end code reached before all announced bytes still fails the block.
  return out.size() == unpacked;
}

uint64_t HuffmanBits(const uint64_t* histogram, size_t symbols) {
  // The cost of a Huffman code is the sum of the weights of all merged nodes.
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> heap;
  // Symbols that never occur get no code and are left out.
  for (size_t i = 0; i < symbols; ++i) {
    if (histogram[i] > 0) heap.push(histogram[i]);
  }
  if (heap.empty()) return 0;
  // A lone symbol still needs one bit per occurrence, so the cost is its count.
  if (heap.size() == 1) return heap.top();  // one symbol still takes a bit
  uint64_t bits = 0;
  // Repeatedly merges the two lightest: weights 1, 1, 2 merge to 2 (bits 2) then 4 (bits 6),
  // matching 1·2 + 1·2 + 2·1.
  while (heap.size() > 1) {
    const uint64_t a = heap.top();
    heap.pop();
    const uint64_t b = heap.top();
    heap.pop();
    bits += a + b;
    heap.push(a + b);
  }
  return bits;
}

uint64_t TableBits(const uint64_t* histogram, size_t symbols) {
  uint64_t present = 0;
  for (size_t i = 0; i < symbols; ++i) present += histogram[i] > 0;
  // For 32 symbols of which 5 occur: 32 presence bits plus 20 length bits give 52.
  return present == 0 ? 0 : symbols + 4 * present;
}

}  // namespace qv::bench
