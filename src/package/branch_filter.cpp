#include "package/branch_filter.h"

#include "base/little_endian.h"

namespace qv {
namespace {

// REX.W (48) or REX.W + REX.R (4C) in front of these opcodes, with a
// RIP-relative ModRM, covers most data references of x64 compilers' output:
// mov r, m; mov m, r; lea; cmp; add; sub; xor; test.
bool IsRipOpcode(uint8_t op) {
  switch (op) {
    case 0x8B:
    case 0x89:
    case 0x8D:
    case 0x3B:
    case 0x39:
    case 0x03:
    case 0x2B:
    case 0x33:
    case 0x85: return true;
    default: return false;
  }
}

inline bool IsRipModRm(uint8_t m) { return (m & 0xC7) == 0x05; }

// A ±16 MiB displacement, modulo 2^25, sign-extended back to 32 bits.
inline uint32_t Wrap25(uint32_t v) {
  v &= 0x1FFFFFF;
  return (v & 0x1000000) ? (v | 0xFE000000u) : v;
}

template <bool kEncode>
size_t Run(uint8_t* data, size_t size, uint32_t position, BranchFilter filter, bool last) {
  if (filter == BranchFilter::kNone || data == nullptr) return size;
  const bool x64 = filter == BranchFilter::kX64;
  size_t i = 0;
  while (i < size) {
    if (!last && size - i < kBranchFormMaxSize) break;  // the form might go on in the next call
    const size_t left = size - i;
    const uint8_t b = data[i];
    if (b == 0xE8 || b == 0xE9) {
      if (left < 5) {
        ++i;
        continue;
      }
      uint8_t* field = data + i + 1;
      const uint8_t top = field[3];
      if (top == 0x00 || top == 0xFF) {
        const uint32_t end = position + static_cast<uint32_t>(i + 5);
        const uint32_t v = LoadLe32(field);
        StoreLe32(field, Wrap25(kEncode ? v + end : v - end));
      }
      i += 5;
      continue;
    }
    if (x64 && b == 0xFF && left >= 6 && (data[i + 1] == 0x15 || data[i + 1] == 0x25)) {
      uint8_t* field = data + i + 2;
      const uint32_t end = position + static_cast<uint32_t>(i + 6);
      StoreLe32(field, kEncode ? LoadLe32(field) + end : LoadLe32(field) - end);
      i += 6;
      continue;
    }
    if (x64 && (b == 0x48 || b == 0x4C) && left >= 7 && IsRipOpcode(data[i + 1]) && IsRipModRm(data[i + 2])) {
      uint8_t* field = data + i + 3;
      const uint32_t end = position + static_cast<uint32_t>(i + 7);
      StoreLe32(field, kEncode ? LoadLe32(field) + end : LoadLe32(field) - end);
      i += 7;
      continue;
    }
    ++i;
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
