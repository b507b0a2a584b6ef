// What the branch filters share: the test for a RIP-relative ModRM byte, the
// opcodes whose RIP-relative operands they convert, and the rule for call
// and jump targets. Both filters must decide exactly alike, so each rule
// lives here once.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace qv {

// ModRM mod 00, r/m 101: a 32-bit displacement from the next instruction.
inline bool IsRipModRm(uint8_t m) { return (m & 0xC7) == 0x05; }

// A call or jump target is made absolute only when it lies within +-16 MiB
// (its top byte 00 or FF), and modulo 2^25, so that the result lies in the
// same range and the reader's test gives the same answer.
inline bool IsNearTarget(uint32_t v) { return (v >> 24) == 0x00 || (v >> 24) == 0xFF; }
inline uint32_t Wrap25(uint32_t v) {
  v &= 0x1FFFFFF;
  return (v & 0x1000000) ? (v | 0xFE000000u) : v;
}
inline uint32_t TargetToAbsolute(uint32_t v, uint32_t formEnd) { return IsNearTarget(v) ? Wrap25(v + formEnd) : v; }
inline uint32_t TargetToRelative(uint32_t v, uint32_t formEnd) { return IsNearTarget(v) ? Wrap25(v - formEnd) : v; }

// After REX.W (48) or REX.W + REX.R (4C) and with a RIP-relative ModRM,
// these opcodes cover most data references of x64 compilers' output: mov
// r, m; mov m, r; lea; cmp; add; sub; xor; test. None of them is a byte
// that begins a form (E8, E9, 0F, FF, 48, 4C): the filters rely on that to
// decide a form from the bytes before its field.
struct RipOpcodeTable {
  bool listed[256] = {};
  constexpr RipOpcodeTable() {
    for (uint8_t op : {0x8B, 0x89, 0x8D, 0x3B, 0x39, 0x03, 0x2B, 0x33, 0x85}) listed[op] = true;
  }
  constexpr bool operator[](uint8_t op) const { return listed[op]; }
};
inline constexpr RipOpcodeTable kRipOpcodes;

constexpr bool BeginsForm(uint8_t b) {
  return b == 0xE8 || b == 0xE9 || b == 0x0F || b == 0xFF || b == 0x48 || b == 0x4C;
}
constexpr bool RipOpcodesStayClear() {
  for (int b = 0; b < 256; ++b) {
    if (kRipOpcodes[uint8_t(b)] && BeginsForm(uint8_t(b))) return false;
  }
  return true;
}
static_assert(RipOpcodesStayClear(), "an opcode of the list would make forms overlap");

}  // namespace qv
