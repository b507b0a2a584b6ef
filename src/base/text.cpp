/*
 * Text helpers built on the std::string search functions: replacing a substring, trimming the
 * characters of a set from either end, and counting one character.
 */
#include "base/text.h"

namespace qv {

std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with) {
  // An empty `what` would match at every position without moving on, so the text comes back
  // unchanged.
  if (what.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (;;) {
    const size_t hit = text.find(what, start);
    if (hit == std::string::npos) break;
    out.append(text, start, hit - start);
    out += with;
    // The search resumes after the match, not after the inserted text: "aa" with "a" replaced by
    // "aa" gives "aaaa".
    start = hit + what.size();
  }
  out.append(text, start, std::string::npos);
  return out;
}

std::string_view TrimLeading(std::string_view text, std::string_view set) {
  const size_t first = text.find_first_not_of(set);
  // A text made only of characters from the set trims to empty.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimTrailing(std::string_view text, std::string_view set) {
  const size_t last = text.find_last_not_of(set);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view set) { return TrimTrailing(TrimLeading(text, set), set); }

size_t CountChar(const std::string& text, char c) {
  size_t n = 0;
  for (char t : text) n += t == c ? 1 : 0;
  return n;
}

}  // namespace qv
