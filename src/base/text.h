#pragma once
// Small text helpers shared by every layer.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Replaces every occurrence of `what` (case-sensitive), scanning on after each
// replacement, so a replacement that contains `what` is not replaced again.
std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with);
size_t CountChar(const std::string& text, char c);

// The blanks of preference files and setup.ini values.
constexpr std::string_view kBlanks = " \t";
// `text` less the characters of `set` at its start, at its end, or at both.
std::string_view TrimLeading(std::string_view text, std::string_view set);
std::string_view TrimTrailing(std::string_view text, std::string_view set);
std::string_view Trim(std::string_view text, std::string_view set);

}  // namespace qv
