#include "base/text.h"

namespace qv {

std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (;;) {
    const size_t hit = text.find(what, start);
    if (hit == std::string::npos) break;
    out.append(text, start, hit - start);
    out += with;
    start = hit + what.size();
  }
  out.append(text, start, std::string::npos);
  return out;
}

size_t CountChar(const std::string& text, char c) {
  size_t n = 0;
  for (char t : text) n += t == c ? 1 : 0;
  return n;
}

}  // namespace qv
