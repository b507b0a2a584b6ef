#include "package/branch_fields.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "package/branch_forms.h"

namespace qv {
namespace {

// The most bytes a form has before its field, and its whole size at most.
constexpr size_t kFormHeadMax = 3;
constexpr size_t kFormMax = kFormHeadMax + 4;

enum Start : uint8_t { kPlain, kCall, kEscape, kIndirect, kRex };
enum FieldKind : uint8_t { kNoField, kCallTarget, kJumpTarget, kAddress };

struct StartTable {
  uint8_t of[256] = {};
  constexpr StartTable() {
    of[0xE8] = of[0xE9] = kCall;
    of[0x0F] = kEscape;
    of[0xFF] = kIndirect;
    of[0x48] = of[0x4C] = kRex;
  }
};
constexpr StartTable kStarts;

// The bytes of x (eight, the first in the low bits) that may begin a form,
// each flagged by its top bit; the lowest flag is exact, the ones above it
// may be false (a zero byte's borrow), so only the lowest is used.
constexpr uint64_t FormStartFlags(uint64_t x) {
  constexpr uint64_t k01 = 0x0101010101010101ull, k80 = 0x8080808080808080ull;
  auto zeros = [](uint64_t v) { return (v - k01) & ~v & k80; };
  return zeros((x & (0xFE * k01)) ^ (0xE8 * k01)) |  // E8, E9
         zeros(x ^ (0x0F * k01)) |                   // 0F
         zeros(~x) |                                 // FF
         zeros((x & (0xFB * k01)) ^ (0x48 * k01));   // 48, 4C
}
constexpr bool FlagsMatchStarts() {
  for (int b = 0; b < 256; ++b) {
    if ((FormStartFlags(uint64_t(b) | 0x9090909090909000ull) != 0) != (kStarts.of[b] != kPlain)) return false;
  }
  return true;
}
static_assert(FlagsMatchStarts(), "the eight-byte scan must flag exactly the bytes that may begin a form");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the eight-byte scan takes the first byte from the low bits"
#endif

struct Form {
  uint8_t head = 0;  // bytes before the field
  FieldKind field = kNoField;
};

// The form that begins at p, if any. `avail` bytes of code are readable at
// p; `remaining` unfiltered bytes are left in the stream from p on.
inline Form FormAt(const uint8_t* p, size_t avail, size_t remaining) {
  switch (kStarts.of[p[0]]) {
    case kCall:
      if (remaining >= 5) return {1, kCallTarget};
      break;
    case kEscape:
      if (remaining >= 6 && avail >= 2 && (p[1] & 0xF0) == 0x80) return {2, kJumpTarget};
      break;
    case kIndirect:
      if (remaining >= 6 && avail >= 2 && (p[1] == 0x15 || p[1] == 0x25)) return {2, kAddress};
      break;
    case kRex:
      if (remaining >= 7 && avail >= 3 && kRipOpcodes[p[1]] && IsRipModRm(p[2])) return {3, kAddress};
      break;
    default: break;
  }
  return {};
}

void PutBe32(std::vector<uint8_t>* out, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out->insert(out->end(), bytes, bytes + 4);
}

inline uint32_t LoadBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

void SplitBranchFields(const uint8_t* data, size_t n, BranchFieldStreams* out) {
  out->code.clear();
  out->targets.clear();
  out->addresses.clear();
  out->code.reserve(n);
  size_t i = 0;
  while (i < n) {
    const Form form = FormAt(data + i, n - i, n - i);
    if (form.field == kNoField) {
      out->code.push_back(data[i++]);
      continue;
    }
    out->code.insert(out->code.end(), data + i, data + i + form.head);
    const uint32_t formEnd = static_cast<uint32_t>(i + form.head + 4);
    const uint32_t v = LoadLe32(data + i + form.head);
    if (form.field == kCallTarget) {
      PutBe32(&out->targets, TargetToAbsolute(v, formEnd));
    } else if (form.field == kJumpTarget) {
      PutBe32(&out->targets, v);
    } else {
      PutBe32(&out->addresses, v + formEnd);
    }
    i = formEnd;
  }
}

void BranchFieldMerger::Begin(uint32_t size, const uint8_t* targets, size_t targetsSize, const uint8_t* addresses,
                              size_t addressesSize) {
  size_ = size;
  position_ = 0;
  targets_ = {targets, targets + targetsSize};
  addresses_ = {addresses, addresses + addressesSize};
}

inline bool BranchFieldMerger::PutForm(uint8_t head, bool address, bool callTarget, const uint8_t* code, uint8_t* out,
                                       uint32_t formEnd) {
  FieldCursor& fields = address ? addresses_ : targets_;
  if (fields.end - fields.at < 4) return false;
  uint32_t v = LoadBe32(fields.at);
  fields.at += 4;
  if (callTarget) v = TargetToRelative(v, formEnd);
  if (address) v -= formEnd;
  for (uint8_t h = 0; h < head; ++h) out[h] = code[h];
  StoreLe32(out + head, v);
  return true;
}

bool BranchFieldMerger::Merge(const uint8_t* code, size_t codeSize, bool codeEnd, uint8_t* out, size_t outCapacity,
                              size_t* codeUsed, size_t* made) {
  size_t j = 0, k = 0;
  bool sound = true;
  for (;;) {
    // Far from every edge (the code, the output area, the stream's end) a
    // form's bytes are all there and it fits, so no length needs checking:
    // most bytes pass through this loop.
    if (codeSize - j > kFormHeadMax && outCapacity - k > kFormMax && size_ - position_ > kFormMax) {
      const uint8_t* c = code + j;
      const uint8_t* const codeStop = code + codeSize - kFormHeadMax;
      uint8_t* o = out + k;
      uint8_t* const base = o;
      const uint32_t baseOffset = position_;
      uint8_t* const outStop = out + std::min(outCapacity - kFormMax, k + (size_ - position_ - kFormMax));
      // Plain bytes may go up to the end of the code, of the area and of the stream.
      const uint8_t* const codeEnd8 = code + codeSize;
      uint8_t* const outEnd8 = out + std::min(outCapacity, k + (size_ - position_));
      while (c < codeStop && o < outStop) {
        // Eight bytes at a time up to the next byte that may begin a form.
        while (codeEnd8 - c >= 8 && outEnd8 - o >= 8) {
          uint64_t x;
          std::memcpy(&x, c, 8);
          std::memcpy(o, &x, 8);
          const uint64_t flags = FormStartFlags(x);
          if (flags == 0) {
            c += 8;
            o += 8;
            continue;
          }
          const unsigned skip = static_cast<unsigned>(__builtin_ctzll(flags)) / 8;
          c += skip;
          o += skip;
          break;
        }
        if (c >= codeStop || o >= outStop) break;
        const uint8_t b = *c;
        if (kStarts.of[b] == kPlain) {
          *o++ = b;
          ++c;
          continue;
        }
        const Form form = FormAt(c, kFormHeadMax, kFormMax);
        if (form.field == kNoField) {
          *o++ = b;
          ++c;
          continue;
        }
        const uint32_t formEnd = baseOffset + static_cast<uint32_t>(o - base) + form.head + 4;
        if (!PutForm(form.head, form.field == kAddress, form.field == kCallTarget, c, o, formEnd)) {
          sound = false;
          break;
        }
        c += form.head;
        o += form.head + 4;
      }
      j = static_cast<size_t>(c - code);
      k = static_cast<size_t>(o - out);
      position_ = baseOffset + static_cast<uint32_t>(o - base);
      if (!sound) break;
    }
    // Near an edge: one byte or one form at a time, with every check.
    if (j == codeSize || k == outCapacity) break;
    if (position_ == size_) {
      sound = false;  // more code than the stream holds
      break;
    }
    const size_t avail = codeSize - j;
    if (kStarts.of[code[j]] == kPlain) {
      out[k++] = code[j++];
      ++position_;
      continue;
    }
    if ((!codeEnd && avail < kFormHeadMax) || outCapacity - k < kFormMax) break;
    const Form form = FormAt(code + j, avail, size_ - position_);
    if (form.field == kNoField) {
      out[k++] = code[j++];
      ++position_;
      continue;
    }
    const uint32_t formEnd = position_ + form.head + 4;
    if (!PutForm(form.head, form.field == kAddress, form.field == kCallTarget, code + j, out + k, formEnd)) {
      sound = false;
      break;
    }
    j += form.head;
    k += form.head + 4;
    position_ = formEnd;
  }
  *codeUsed = j;
  *made = k;
  return sound;
}

bool BranchFieldMerger::Finished() const {
  return position_ == size_ && targets_.at == targets_.end && addresses_.at == addresses_.end;
}

}  // namespace qv
