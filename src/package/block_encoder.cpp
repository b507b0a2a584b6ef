// The encoder writes each token with the cheapest code that expresses it and
// keeps the decoder's state (last offset, index width, literal width) in step.
#include "package/block_encoder.h"

#include "package/block_bit_writer.h"
#include "package/block_cost_model.h"
#include "package/block_format.h"

namespace qv {
namespace {

// Mirrors the decoder's state (last offset, index width, literal width and base) so that a code is
// sent only when that state must change. The region cursors only move forward, so positions must
// arrive in increasing order.
class StreamEncoder {
 public:
  StreamEncoder(const uint8_t* data, const StreamPlan& plan, std::vector<uint8_t>* out)
      : data_(data), plan_(plan), bits_(out) {}

  // A zero byte takes the 7-bit code 001 0001. A near byte puts distance + 1 into the 4-bit field,
  // so distances 1..14 become 2..15. Either way the last offset is left alone.
  void Single(size_t pos) {
    const uint8_t b = data_[pos];
    uint32_t distance = 0;
    if (b == 0) {
      bits_.Bits(0b0010001, 7);
    } else if (FindNearByte(data_, pos, &distance)) {
      bits_.Bits(0b0010000 | (distance + 1), 7);
    } else {
      Literal(pos, b);
    }
  }

  // False when no code expresses the copy (too short for an offset of its
  // own and not a repeat); the caller then sends its bytes one by one.
  bool Copy(size_t pos, uint32_t offset, uint32_t length) {
    // Checked first because it is the cheapest. For lengths 2..5 a repeat costs 6 or 8 bits,
    // against the short match's 12. The last offset and the index width stay as they are.
    if (offset == lastOffset_) {
      bits_.Bits(0b01, 2);
      bits_.Gamma(kGammaRepeatMatch);
      bits_.Gamma(length);
      return true;
    }
    // The 2-bit field holds length - 2, so lengths 2..5 map to 0..3. The offset is never 0 here,
    // because 0 would read as an end or index-width code.
    if (offset <= kShortMatchMaxOffset && length <= kShortMatchMaxLength) {
      lastOffset_ = offset;
      bits_.Bits(0b000, 3);
      bits_.Bits(offset, 7);
      bits_.Bits(length - kShortMatchMinLength, 2);
      return true;
    }
    if (length < OwnMatchMinLength(offset)) return false;
    lastOffset_ = offset;
    // The width must be in force before the offset is split by it. For example, offset 1000 at
    // width 8 sends gamma (1000 >> 8) + 3 = 6, then 232 in 8 bits, then gamma length - 1.
    SyncIndexWidth(pos);
    bits_.Bits(0b01, 2);
    bits_.Gamma((offset >> indexWidth_) + 3);
    bits_.Bits(offset & ((uint32_t(1) << indexWidth_) - 1), indexWidth_);
    bits_.Gamma(length - LengthBonus(offset));
    return true;
  }

  // Bytes [pos, pos + 256 * runs) as chained raw runs.
  void RawRuns(size_t pos, size_t runs) {
    // 001, then v = 0000, then 1 selects raw runs. Each 32-bit field carries four bytes in order,
    // and after each run a 1 means another run follows.
    bits_.Bits(0b00100001, 8);
    for (size_t r = 0; r < runs; ++r) {
      const uint8_t* p = data_ + pos + r * kRawRunLength;
      for (size_t i = 0; i < kRawRunLength; i += 4) {
        bits_.Bits(uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 |
                       p[i + 3],
                   32);
      }
      bits_.Bits(r + 1 < runs ? 1 : 0, 1);
    }
  }

  void End() {
    // Twelve zero bits form a short code with o = 0 and c = 0.
    bits_.Bits(0, kEndCodeBits);
    bits_.Flush();
  }

 private:
  // Needs at least one literal region.
  const LiteralRegion& RegionAt(size_t pos) {
    while (literalIndex_ + 1 < plan_.literals.size() &&
           plan_.literals[literalIndex_ + 1].start <= pos) {
      ++literalIndex_;
    }
    return plan_.literals[literalIndex_];
  }

  void Literal(size_t pos, uint8_t b) {
    const LiteralRegion& region = RegionAt(pos);
    // The byte is taken mod 256, as the decoder does. With base 0x40, byte 0x61 is sent as 0x80 |
    // 0x21.
    if (region.width == 7 && uint8_t(b - region.base) < 128) {
      if (width_ != 7 || base_ != region.base) {
        bits_.Bits(0b001000000, 9);
        bits_.Bits(region.base, 8);
        width_ = 7;
        base_ = region.base;
      }
      bits_.Bits(0x80u | uint8_t(b - base_), 8);
      return;
    }
    // A 7-bit width already in force is kept whenever the byte fits, which saves the 9-bit switch
    // even where the region asks for 8.
    if (width_ == 7 && uint8_t(b - base_) < 128) {  // the width in force still fits
      bits_.Bits(0x80u | uint8_t(b - base_), 8);
      return;
    }
    if (width_ != 8) {
      bits_.Bits(0b001000001, 9);
      width_ = 8;
      base_ = 0;
    }
    bits_.Bits(0x100u | b, 9);
  }

  void SyncIndexWidth(size_t pos) {
    const auto& regions = plan_.indexWidths;
    while (indexIndex_ + 1 < regions.size() && regions[indexIndex_ + 1].start <= pos) ++indexIndex_;
    const unsigned want = regions.empty() ? kInitialIndexWidth : regions[indexIndex_].width;
    if (want == indexWidth_) return;
    // The field is count + 3 bits wide, so widths below 16 take 4 bits, below 32 take 5, and
    // larger ones take 6.
    const unsigned count = want < 16 ? 1 : (want < 32 ? 2 : 3);
    bits_.Bits(0, 3 + 7);
    bits_.Bits(count, 2);
    bits_.Bits(want, count + 3);
    indexWidth_ = want;
  }

  const uint8_t* data_;
  const StreamPlan& plan_;
  BlockBitWriter bits_;
  uint32_t lastOffset_ = kInitialLastOffset;
  unsigned indexWidth_ = kInitialIndexWidth;
  unsigned width_ = 0;  // no literal width sent yet
  uint8_t base_ = 0;
  size_t literalIndex_ = 0;
  size_t indexIndex_ = 0;
};

}  // namespace

void EncodeStream(const uint8_t* data, size_t n, const std::vector<Token>& tokens,
                  const StreamPlan& plan, std::vector<uint8_t>* out) {
  StreamEncoder encoder(data, plan, out);
  size_t pos = 0;
  for (const Token& token : tokens) {
    if (pos >= n) break;
    if (token.offset == kRawRunToken) {
      encoder.RawRuns(pos, token.length / kRawRunLength);
    } else if (token.offset == 0 || !encoder.Copy(pos, token.offset, token.length)) {
      for (uint32_t i = 0; i < token.length; ++i) encoder.Single(pos + i);
    }
    pos += token.length;
  }
  encoder.End();
}

}  // namespace qv
