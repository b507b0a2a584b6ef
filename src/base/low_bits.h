#pragma once
// The low bits of a number read from outside, as the installer keeps its
// 8- and 16-bit values: the higher bits are dropped, never checked.
#include <cstdint>

namespace qv {

// Low 8 bits; any non-zero result counts as set where the value is a flag.
constexpr uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu); }
// Low 8 bits read as a signed value (kinds, icon indexes, the run mode).
constexpr int8_t LowSignedByte(int32_t value) {
  const uint8_t low = LowByte(value);
  return low < 0x80u ? static_cast<int8_t>(low) : static_cast<int8_t>(static_cast<int32_t>(low) - 0x100);
}
// Low 16 bits read as a signed number (the user-task count).
constexpr int16_t LowWord(int32_t value) {
  const uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
  return low < 0x8000u ? static_cast<int16_t>(low) : static_cast<int16_t>(static_cast<int32_t>(low) - 0x10000);
}

}  // namespace qv
