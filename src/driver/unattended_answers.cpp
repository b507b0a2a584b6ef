#include "driver/unattended_answers.h"

#include <cstdint>
#include <vector>

namespace qv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers of a version text up to the first character that is neither a
// digit nor a point between numbers; empty without a leading number.
std::vector<uint64_t> VersionNumbers(const std::string& text) {
  std::vector<uint64_t> numbers;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (i < text.size() && IsDigit(text[i])) {
    uint64_t number = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (number < 100000000000ull) number = number * 10 + static_cast<uint64_t>(text[i] - '0');
      ++i;
    }
    numbers.push_back(number);
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  return numbers;
}

}  // namespace

bool VersionIsHigher(const std::string& newer, const std::string& older) {
  const std::vector<uint64_t> a = VersionNumbers(newer);
  const std::vector<uint64_t> b = VersionNumbers(older);
  if (a.empty() || b.empty()) return false;
  const size_t count = a.size() > b.size() ? a.size() : b.size();
  for (size_t i = 0; i < count; ++i) {
    const uint64_t x = i < a.size() ? a[i] : 0;
    const uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace qv
