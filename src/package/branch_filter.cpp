#include "package/branch_filter.h"

#include "base/little_endian.h"

namespace qv {
namespace {

inline bool IsRipModRm(uint8_t m) { return (m & 0xC7) == 0x05; }

// A ±16 MiB displacement, modulo 2^25, sign-extended back to 32 bits.
inline uint32_t Wrap25(uint32_t v) {
  v &= 0x1FFFFFF;
  return (v & 0x1000000) ? (v | 0xFE000000u) : v;
}

// What a byte may begin: E8 and E9 (call, jmp); for x64 also FF (call and
// jmp through a RIP-relative pointer) and the REX prefixes 48 and 4C. Most
// bytes begin nothing, and the scan passes over them in a tight loop.
enum FormKind : uint8_t { kNoForm, kRelative, kIndirect, kRexPrefix };
struct FormTables {
  uint8_t x86[256] = {};
  uint8_t x64[256] = {};
  bool ripOpcode[256] = {};
  constexpr FormTables() {
    x86[0xE8] = x86[0xE9] = x64[0xE8] = x64[0xE9] = kRelative;
    x64[0xFF] = kIndirect;
    x64[0x48] = x64[0x4C] = kRexPrefix;
    // After REX.W (48) or REX.W + REX.R (4C) and with a RIP-relative ModRM,
    // these cover most data references of x64 compilers' output: mov r, m;
    // mov m, r; lea; cmp; add; sub; xor; test.
    ripOpcode[0x8B] = ripOpcode[0x89] = ripOpcode[0x8D] = ripOpcode[0x3B] = ripOpcode[0x39] = true;
    ripOpcode[0x03] = ripOpcode[0x2B] = ripOpcode[0x33] = ripOpcode[0x85] = true;
  }
};
constexpr FormTables kForms;

// The 32-bit field of a RIP-relative form, made absolute (or relative again)
// against the stream offset of the form's end.
template <bool kEncode>
inline void ConvertDisplacement(uint8_t* field, uint32_t formEnd) {
  StoreLe32(field, kEncode ? LoadLe32(field) + formEnd : LoadLe32(field) - formEnd);
}

template <bool kEncode>
size_t Run(uint8_t* data, size_t size, uint32_t position, BranchFilter filter, bool last) {
  if (filter == BranchFilter::kNone || data == nullptr) return size;
  const uint8_t* kinds = filter == BranchFilter::kX64 ? kForms.x64 : kForms.x86;
  // Unless this is the last piece, a form is converted only when all of it
  // is here: the scan stops before the last kBranchFormMaxSize - 1 bytes.
  const size_t end = last ? size : size >= kBranchFormMaxSize ? size - kBranchFormMaxSize + 1 : 0;
  size_t i = 0;
  while (i < end) {
    const uint8_t kind = kinds[data[i]];
    if (kind == kNoForm) {
      ++i;
      continue;
    }
    const size_t left = size - i;
    if (kind == kRelative) {
      if (left < 5) {
        ++i;
        continue;
      }
      uint8_t* field = data + i + 1;
      const uint8_t top = field[3];
      if (top == 0x00 || top == 0xFF) {
        const uint32_t formEnd = position + static_cast<uint32_t>(i + 5);
        const uint32_t v = LoadLe32(field);
        StoreLe32(field, Wrap25(kEncode ? v + formEnd : v - formEnd));
      }
      i += 5;
    } else if (kind == kIndirect) {
      if (left >= 6 && (data[i + 1] == 0x15 || data[i + 1] == 0x25)) {
        ConvertDisplacement<kEncode>(data + i + 2, position + static_cast<uint32_t>(i + 6));
        i += 6;
      } else {
        ++i;
      }
    } else if (left >= 7 && IsRipModRm(data[i + 2]) && kForms.ripOpcode[data[i + 1]]) {
      ConvertDisplacement<kEncode>(data + i + 3, position + static_cast<uint32_t>(i + 7));
      i += 7;
    } else {
      ++i;
    }
  }
  return i;
}

}  // namespace

size_t EncodeBranches(uint8_t* data, size_t size, uint32_t position, BranchFilter filter, bool last) {
  return Run<true>(data, size, position, filter, last);
}

size_t DecodeBranches(uint8_t* data, size_t size, uint32_t position, BranchFilter filter, bool last) {
  return Run<false>(data, size, position, filter, last);
}

}  // namespace qv
