#pragma once
// Decimal numbers at the start of a text, as the three kinds of input write
// them: leading spaces and tabs, one optional "+" or "-", then digits up to the
// first other character; no digits give 0. They differ only in what a number
// too large for its type becomes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Preference-file integers and command-line numbers: a number beyond the
// signed 32-bit range is clamped to it, as the C library's strtol does where
// long has 32 bits.
int32_t ParseDecimalPrefix(std::string_view text);
// A user-task line's numbers: computed in 32 bits with wrap-around, so
// 2147483649 and -2147483647 read alike.
int32_t ReadTaskDecimal(const std::string& text);
// A language number: numbers beyond the 64-bit range are held at its ends.
int64_t ParseLanguageNumber(const std::string& text);

// A whole text of decimal digits (no blanks, no sign) that the system wrote
// itself: at most `maxDigits` of them and a value of at most `maxValue`. False
// for an empty text, any other character, more digits or a larger value.
bool ParseDigitsOnly(std::string_view text, size_t maxDigits, uint64_t maxValue, uint64_t* value);

}  // namespace qv
