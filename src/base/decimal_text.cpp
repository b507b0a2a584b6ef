#include "base/decimal_text.h"

#include <limits>

namespace qv {

namespace {

// The digits of the number at the start of `text` and its sign.
struct DecimalDigits {
  std::string_view digits;
  bool negative = false;
};

DecimalDigits ScanDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  DecimalDigits number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.negative = text[i] == '-';
    ++i;
  }
  size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  number.digits = text.substr(i, end - i);
  return number;
}

}  // namespace

int32_t ParseDecimalPrefix(std::string_view text) {
  const DecimalDigits number = ScanDecimal(text);
  // Accumulate the magnitude with a ceiling just past the 32-bit range, so
  // that an endless run of digits cannot overflow.
  constexpr int64_t kCeiling = int64_t{1} << 32;
  int64_t magnitude = 0;
  for (char c : number.digits) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kCeiling) magnitude = kCeiling;
  }
  const int64_t value = number.negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t ReadTaskDecimal(const std::string& text) {
  const DecimalDigits number = ScanDecimal(text);
  uint32_t value = 0;
  for (char c : number.digits) value = value * 10u + static_cast<uint32_t>(c - '0');
  if (number.negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int64_t ParseLanguageNumber(const std::string& text) {
  const DecimalDigits number = ScanDecimal(text);
  // Accumulate as a negative number so that the lowest value needs no special case.
  constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (char c : number.digits) {
    const int digit = c - '0';
    if (value < (kLowest + digit) / 10) {
      value = kLowest;
      break;
    }
    value = value * 10 - digit;
  }
  if (number.negative) return value;
  return value == kLowest ? std::numeric_limits<int64_t>::max() : -value;
}

bool ParseDigitsOnly(std::string_view text, size_t maxDigits, uint64_t maxValue, uint64_t* value) {
  if (text.empty() || text.size() > maxDigits) return false;
  uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // result * 10 + digit <= maxValue, asked without leaving 64 bits.
    if (digit > maxValue || result > (maxValue - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

}  // namespace qv
