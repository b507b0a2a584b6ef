/*
 * Compares paths byte by byte, folding only A to Z to lower case, after dropping a single trailing
 * backslash where the comparison calls for it.
 */
#include "base/path_compare.h"

#include <cstddef>

namespace qv {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares `length` bytes of `a` from `aStart` with the first `length` bytes of `b`; the caller
// makes sure both hold that many.
bool SameTextIgnoringCase(const std::string& a, size_t aStart, const std::string& b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (FoldAscii(a[aStart + i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

size_t LengthWithoutTrailingBackslash(const std::string& path) {
  return (!path.empty() && path.back() == '\\') ? path.size() - 1 : path.size();
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
  const size_t length = LengthWithoutTrailingBackslash(a);
  return length == LengthWithoutTrailingBackslash(b) && SameTextIgnoringCase(a, 0, b, length);
}

bool PathInside(const std::string& path, const std::string& folder) {
  const size_t length = LengthWithoutTrailingBackslash(folder);
  // The path needs room for the folder, a backslash and one more byte: folder "C:\App" (length 6)
  // needs a path of at least 8 bytes, such as "C:\App\x".
  if (length == 0 || path.size() < length + 2) return false;
  return path[length] == '\\' && SameTextIgnoringCase(path, 0, folder, length);
}

bool EndsWithIgnoringCase(const std::string& path, const std::string& suffix) {
  return path.size() >= suffix.size() && SameTextIgnoringCase(path, path.size() - suffix.size(), suffix, suffix.size());
}

}  // namespace qv
