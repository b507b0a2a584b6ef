#pragma once
// Small text helpers shared by every layer.
#include <cstddef>
#include <string>

namespace qv {

// Replaces every occurrence of `what` (case-sensitive), scanning on after each
// replacement, so a replacement that contains `what` is not replaced again.
std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with);
size_t CountChar(const std::string& text, char c);

}  // namespace qv
