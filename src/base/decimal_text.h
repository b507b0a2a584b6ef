#pragma once
#include <cstdint>
#include <string_view>

namespace qv {

// The decimal number at the start of `text`: leading spaces and tabs, one
// optional sign, then digits up to the first other character. No digits give
// 0. A number beyond the signed 32-bit range is clamped to it, as the C
// library's strtol does where long has 32 bits.
int32_t ParseDecimalPrefix(std::string_view text);

}  // namespace qv
