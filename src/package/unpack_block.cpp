// UnpackBlock: the decoder that every installation runs over every file, so it
// is written for speed, and every read and write is bounded because the block
// comes from a file that may be damaged or hostile.
#include <array>
#include <cstring>

#include "base/little_endian.h"
#include "package/block_format.h"

namespace qv {
namespace {

inline unsigned CountTrailingZeros(uint64_t v) {  // v != 0
#if defined(__GNUC__) || defined(__clang__)
  return unsigned(__builtin_ctzll(v));
#else
  unsigned n = 0;
  while ((v & 1) == 0) {
    v >>= 1;
    ++n;
  }
  return n;
#endif
}

// The bit register keeps its unread bits at the top, followed by a single 1
// marker bit and zeros: the marker replaces a bit counter. While the low 32
// bits are non-zero the marker sits there, so at least 32 bits are unread.
// When they become zero the next whole word is slotted in right below the
// unread bits and the marker moves down by 32.
//
// Past the end of the block the register is fed zero words ("phantom" words)
// instead of reading outside. Zero bits decode as an end code within one code,
// so decoding stops by itself; Overrun() then tells whether any phantom bit
// was actually consumed, which makes the stream corrupt.
class BitSource {
 public:
  BitSource(const uint8_t* words, const uint8_t* end) : next_(words), end_(end) {}

  // Guarantees at least 32 unread bits.
  void Ensure() {
    if (uint32_t(reg_) == 0) Refill();
  }
  uint64_t Register() const { return reg_; }
  void Skip(unsigned n) { reg_ <<= n; }
  // Takes an n-bit field, 0 <= n <= 32; the caller made sure the bits are there.
  uint32_t Take(unsigned n) {
    uint32_t v = uint32_t((reg_ >> 1) >> (63 - n));
    reg_ <<= n;
    return v;
  }
  uint32_t TakeChecked(unsigned n) {  // 0 <= n <= 32
    Ensure();
    return Take(n);
  }
  bool Overrun() const {
    uint64_t unread = 63 - CountTrailingZeros(reg_);
    return unread < uint64_t(phantomWords_) * 32;
  }

 private:
  void Refill() {
    uint32_t w = 0;
    if (end_ - next_ >= 4) {
      w = LoadLe32(next_);
      next_ += 4;
    } else {
      ++phantomWords_;
    }
    unsigned marker = CountTrailingZeros(reg_);  // 32..63
    reg_ = (reg_ & (reg_ - 1)) | ((uint64_t(w) << 1 | 1) << (marker - 32));
  }

  uint64_t reg_ = uint64_t(1) << 63;  // empty
  const uint8_t* next_;
  const uint8_t* end_;
  uint32_t phantomWords_ = 0;
};

// One step of gamma decoding from the next 8 bits: up to four (data, continue)
// pairs at once.
struct GammaStep {
  uint8_t data;      // the data bits taken, most significant first
  uint8_t dataBits;  // how many
  uint8_t consumed;  // stream bits used (2 per pair)
  uint8_t done;      // a continue bit 0 was met
};

constexpr std::array<GammaStep, 256> MakeGammaTable() {
  std::array<GammaStep, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    GammaStep step{0, 0, 0, 0};
    for (unsigned pair = 0; pair < 4; ++pair) {
      unsigned dataBit = (byte >> (7 - 2 * pair)) & 1;
      unsigned continueBit = (byte >> (6 - 2 * pair)) & 1;
      step.data = uint8_t(step.data << 1 | dataBit);
      step.dataBits = uint8_t(step.dataBits + 1);
      step.consumed = uint8_t(step.consumed + 2);
      if (continueBit == 0) {
        step.done = 1;
        break;
      }
    }
    table[byte] = step;
  }
  return table;
}

constexpr std::array<GammaStep, 256> kGammaTable = MakeGammaTable();

// Returns the gamma number, or 0 when it has more than 32 significant bits
// (no length or offset in a block can be that large).
inline uint64_t ReadGamma(BitSource& bits) {
  uint64_t v = 1;
  for (;;) {
    bits.Ensure();
    const GammaStep step = kGammaTable[bits.Register() >> 56];
    bits.Skip(step.consumed);
    v = (v << step.dataBits) | step.data;
    if (step.done) return v;
    if (v > 0xFFFFFFFFu) return 0;
  }
}

// Copies n bytes from d bytes back, byte by byte in effect (overlaps repeat
// the pattern). The caller checked 1 <= d <= op - start and op + n <= limit.
inline void CopyMatch(uint8_t* op, size_t d, size_t n, const uint8_t* limit) {
  const uint8_t* from = op - d;
  uint8_t* const opEnd = op + n;
  if (d >= 8) {
    if (n <= 16 && limit - op >= 16) {
      // Most copies are short: two chunks, no loop.
      std::memcpy(op, from, 8);
      std::memcpy(op + 8, from + 8, 8);
      return;
    }
    if (limit - opEnd >= 8) {
      // Whole 8-byte chunks; the last one may spill up to 7 bytes past the
      // copy, still inside the output and later overwritten.
      do {
        std::memcpy(op, from, 8);
        op += 8;
        from += 8;
      } while (op < opEnd);
      return;
    }
    while (opEnd - op >= 8) {
      std::memcpy(op, from, 8);
      op += 8;
      from += 8;
    }
    while (op < opEnd) *op++ = *from++;
    return;
  }
  if (d == 1) {
    std::memset(op, op[-1], n);
    return;
  }
  if (n >= 16) {
    // A pattern of period d also has period d * k. Write the first bytes one
    // at a time until the copy is a full period of at least 8 ahead of its
    // source, then go on in 8-byte chunks from that larger distance.
    size_t wide = d * ((8 + d - 1) / d);
    size_t lead = wide - d;
    for (size_t i = 0; i < lead; ++i) op[i] = from[i];
    op += lead;
    from = op - wide;
    while (opEnd - op >= 8) {
      std::memcpy(op, from, 8);
      op += 8;
      from += 8;
    }
  }
  while (op < opEnd) *op++ = *from++;
}

constexpr size_t kCorrupt = ~size_t(0);

// The decoder's state between codes.
struct DecodeState {
  uint8_t* out;
  uint8_t* op;
  uint8_t* opLimit;
  uint64_t lastOffset;
  unsigned indexWidth;
  unsigned literalWidth;
  uint32_t literalBase;
};

// Decodes the stream into out[0, limit). Returns the output position after
// the end code, or kCorrupt. The loop comes in two copies: before the first
// literal-width code a literal is corrupt input, after it the hot literal
// path need not ask.
template <bool kHaveLiteralWidth>
size_t DecodeStream(BitSource& bits, DecodeState& state) {
  uint8_t* const out = state.out;
  uint8_t* op = state.op;
  uint8_t* const opLimit = state.opLimit;
  uint64_t lastOffset = state.lastOffset;
  unsigned indexWidth = state.indexWidth;
  unsigned literalWidth = state.literalWidth;
  uint32_t literalBase = state.literalBase;

  for (;;) {
    bits.Ensure();
    const uint64_t reg = bits.Register();
    if (reg >> 63) {  // 1: literal
      if (!kHaveLiteralWidth || op == opLimit) return kCorrupt;
      bits.Skip(1);
      *op++ = uint8_t(bits.Take(literalWidth) + literalBase);
      continue;
    }
    if (reg >> 62) {  // 01: match
      bits.Skip(2);
      uint64_t g = ReadGamma(bits);
      if (g == 0) return kCorrupt;
      uint64_t length;
      uint64_t offset;
      if (g == kGammaRepeatMatch) {
        offset = lastOffset;
        if (offset > uint64_t(op - out)) return kCorrupt;
        length = ReadGamma(bits);
      } else {
        uint64_t high = g - 3;
        if (indexWidth < 32) {
          offset = (high << indexWidth) | bits.TakeChecked(indexWidth);
        } else {
          // Wider than any offset: only a zero high part can still be valid.
          if (high != 0) return kCorrupt;
          uint64_t top = bits.TakeChecked(indexWidth - 32);
          offset = top << 32 | bits.TakeChecked(32);
        }
        if (offset == 0 || offset > uint64_t(op - out)) return kCorrupt;
        lastOffset = offset;
        length = ReadGamma(bits);
        if (length == 0) return kCorrupt;
        length += LengthBonus(uint32_t(offset));
      }
      // A failed gamma read (0) also ends here, as a length below 2.
      if (length < kGammaMin || length > uint64_t(opLimit - op)) return kCorrupt;
      CopyMatch(op, size_t(offset), size_t(length), opLimit);
      op += length;
      continue;
    }
    bits.Skip(3);
    if ((reg >> 61) & 1) {  // 001
      uint32_t v = bits.Take(4);
      if (v == 1) {
        if (op == opLimit) return kCorrupt;
        *op++ = 0;
      } else if (v >= 2) {
        size_t d = v - 1;
        if (op == opLimit || d > size_t(op - out)) return kCorrupt;
        *op = op[-ptrdiff_t(d)];
        ++op;
      } else if (bits.Take(1)) {  // raw runs
        do {
          if (size_t(opLimit - op) < kRawRunLength) return kCorrupt;
          for (unsigned i = 0; i < kRawRunLength; i += 4) {
            uint32_t w = bits.TakeChecked(32);
            op[i] = uint8_t(w >> 24);
            op[i + 1] = uint8_t(w >> 16);
            op[i + 2] = uint8_t(w >> 8);
            op[i + 3] = uint8_t(w);
          }
          op += kRawRunLength;
        } while (bits.TakeChecked(1));
      } else {  // literal width
        literalWidth = 7 + bits.Take(1);
        literalBase = literalWidth == 7 ? bits.Take(8) : 0;
        if (!kHaveLiteralWidth) {
          state = DecodeState{out, op, opLimit, lastOffset, indexWidth, literalWidth, literalBase};
          return DecodeStream<true>(bits, state);
        }
      }
      continue;
    }
    // 000: short match, end code or index width (12 bits, all in the register).
    uint32_t o = bits.Take(7);
    uint32_t c = bits.Take(2);
    if (o != 0) {
      size_t n = c + kShortMatchMinLength;
      if (o > size_t(op - out) || n > size_t(opLimit - op)) return kCorrupt;
      lastOffset = o;
      CopyMatch(op, o, n, opLimit);
      op += n;
      continue;
    }
    if (c == 0) return size_t(op - out);  // end of stream
    indexWidth = bits.TakeChecked(c + 3);
  }
}

}  // namespace

bool ReadBlockUnpackedSize(const uint8_t* block, size_t blockSize, uint32_t* size) {
  if (block == nullptr || blockSize < kBlockHeaderSize || block[0] != kBlockMagic0 ||
      block[1] != kBlockMagic1) {
    return false;
  }
  if (size != nullptr) *size = LoadLe32(block + kBlockUnpackedSizeOffset);
  return true;
}

uint32_t UnpackBlock(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outCapacity) {
  uint32_t unpackedSize = 0;
  if (out == nullptr || !ReadBlockUnpackedSize(block, blockSize, &unpackedSize)) return 0;
  // The stream must produce exactly the header's size, so that is also the
  // limit for writing; an area too small for it cannot hold a good block.
  if (unpackedSize == 0 || unpackedSize > outCapacity) return 0;
  const uint32_t checksum = LoadLe32(block + kBlockChecksumOffset);

  BitSource bits(block + kBlockHeaderSize, block + blockSize);
  DecodeState state{out, out, out + unpackedSize, kInitialLastOffset, kInitialIndexWidth, 0, 0};
  const size_t produced = DecodeStream<false>(bits, state);
  if (produced != unpackedSize || bits.Overrun()) return 0;
  if (checksum != 0 && BlockChecksum(out, unpackedSize) != checksum) return 0;
  return unpackedSize;
}

}  // namespace qv
