#include "package/branch_filter.h"

#include "base/little_endian.h"
#include "package/branch_forms.h"

namespace qv {
namespace {

// What a byte may begin: E8 and E9 (call, jmp); for x64 also FF (call and
// jmp through a RIP-relative pointer) and the REX prefixes 48 and 4C. Most
// bytes begin nothing, and the scan passes over them in a tight loop.
enum FormKind : uint8_t { kNoForm, kRelative, kIndirect, kRexPrefix };
struct FormTables {
  uint8_t x86[256] = {};
  uint8_t x64[256] = {};
  constexpr FormTables() {
    x86[0xE8] = x86[0xE9] = x64[0xE8] = x64[0xE9] = kRelative;
    x64[0xFF] = kIndirect;
    // REX.W (48) and REX.W + REX.R (4C) before an opcode of kRipOpcodes.
    x64[0x48] = x64[0x4C] = kRexPrefix;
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
  // kX64Fields changes the stream's length and has its own home: branch_fields.h.
  if ((filter != BranchFilter::kX86 && filter != BranchFilter::kX64) || data == nullptr) return size;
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
      const uint32_t formEnd = position + static_cast<uint32_t>(i + 5);
      const uint32_t v = LoadLe32(field);
      StoreLe32(field, kEncode ? TargetToAbsolute(v, formEnd) : TargetToRelative(v, formEnd));
      i += 5;
    } else if (kind == kIndirect) {
      if (left >= 6 && (data[i + 1] == 0x15 || data[i + 1] == 0x25)) {
        ConvertDisplacement<kEncode>(data + i + 2, position + static_cast<uint32_t>(i + 6));
        i += 6;
      } else {
        ++i;
      }
    } else if (left >= 7 && IsRipModRm(data[i + 2]) && kRipOpcodes[data[i + 1]]) {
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
