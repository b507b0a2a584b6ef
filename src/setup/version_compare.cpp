#include "setup/version_compare.h"

#include <vector>

namespace qv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct ParsedVersion {
  std::vector<std::string_view> numbers;  // digits, leading zeros removed ("" is 0)
  std::string_view text;                  // what follows the numbers, without blanks at its ends
};

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The numbers run while a run of digits follows the start or a "." that
// follows a number; "1..2" is the number 1 and the text "..2".
ParsedVersion Parse(std::string_view version) {
  version = TrimBlanks(version);
  ParsedVersion parsed;
  size_t pos = 0;
  while (pos < version.size() && IsDigit(version[pos])) {
    size_t end = pos;
    while (end < version.size() && IsDigit(version[end])) ++end;
    std::string_view number = version.substr(pos, end - pos);
    while (!number.empty() && number.front() == '0') number.remove_prefix(1);
    parsed.numbers.push_back(number);
    pos = end;
    if (pos + 1 < version.size() && version[pos] == '.' && IsDigit(version[pos + 1])) {
      ++pos;
    } else {
      break;
    }
  }
  parsed.text = TrimBlanks(version.substr(pos));
  return parsed;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Digits without leading zeros: the longer is the larger, else the first
// digit that differs decides.
int CompareNumbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return Sign(a.compare(b));
}

int CompareTexts(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  const ParsedVersion x = Parse(a);
  const ParsedVersion y = Parse(b);
  const size_t count = x.numbers.size() > y.numbers.size() ? x.numbers.size() : y.numbers.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string_view left = i < x.numbers.size() ? x.numbers[i] : std::string_view();
    const std::string_view right = i < y.numbers.size() ? y.numbers[i] : std::string_view();
    if (const int order = CompareNumbers(left, right); order != 0) return order;
  }
  return CompareTexts(x.text, y.text);
}

}  // namespace qv
