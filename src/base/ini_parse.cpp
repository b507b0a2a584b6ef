/*
 * Parses preference-file text in place and writes it back out. ParseIniText walks a
 * zero-terminated buffer, writes zero bytes over the ends of names and values, and records each
 * comment, group and key line as pointers into that buffer, so the buffer must outlive the lines;
 * SetTexts lets a line own replacement texts instead. ComposeIniText writes the lines back in a
 * fixed form with CRLF ends. The lookup helpers compare names without regard to ASCII case, and
 * the UTF-8 helpers convert characters up to 0xFF both ways.
 */
#include "base/ini_parse.h"

#include <cstring>

namespace qv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The first CR, LF or zero byte from `p` on.
char* EndOfLine(char* p) {
  while (*p != 0 && !IsLineEnd(*p)) ++p;
  return p;
}

// Ends a text at `end` (a CR, LF or the zero byte that ends the whole text)
// and returns where parsing goes on. A line end overwritten by the zero byte
// is stepped over, so that the zero is not taken for the end of the text.
char* EndTextAt(char* end) {
  // At the text's final zero, parsing must stop there; stepping past it would read beyond the
  // text.
  if (*end == 0) return end;
  *end = 0;
  return end + 1;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void IniLine::SetTexts(std::string newName, std::string newValue) {
  // The OwnTexts block is reused on later calls, and name and value are re-pointed after each
  // assignment because the strings' storage may have moved.
  if (!own) own = std::make_unique<OwnTexts>();
  own->name = std::move(newName);
  own->value = std::move(newValue);
  name = own->name.c_str();
  value = own->value.c_str();
}

void ParseIniText(char* text, std::vector<IniLine>& lines) {
  char* p = text;
  while (*p != 0) {
    while (IsBlank(*p)) ++p;
    if (*p == 0) break;
    if (*p == ';') {
      ++p;
      // Only one space after ";" is skipped, matching the "; " that ComposeIniText writes, so a
      // comment survives a read and a write unchanged.
      if (*p == ' ') ++p;
      IniLine& line = lines.emplace_back();
      line.kind = IniLineKind::Comment;
      line.name = p;
      p = EndTextAt(EndOfLine(p));
    } else if (*p == '[') {
      ++p;
      IniLine& line = lines.emplace_back();
      line.kind = IniLineKind::Group;
      line.name = p;
      while (*p != 0 && *p != ']' && !IsLineEnd(*p)) ++p;
      if (*p == ']') {
        *p = 0;
        // Parsing resumes at the line end rather than past it; the line-end skip at the bottom of
        // the loop steps over the CR and LF. A group without "]" ends at its line end.
        p = EndOfLine(p + 1);  // whatever follows "]" on the line is dropped
      } else {
        p = EndTextAt(p);
      }
    } else if (!IsLineEnd(*p)) {
      IniLine& line = lines.emplace_back();
      line.kind = IniLineKind::Key;
      line.name = p;
      char* keyEnd = p;
      while (*keyEnd != 0 && *keyEnd != '=' && !IsLineEnd(*keyEnd)) ++keyEnd;
      char* const separator = keyEnd;
      while (keyEnd > p && IsBlank(keyEnd[-1])) --keyEnd;
      if (*separator == '=') {
        *keyEnd = 0;  // may be the "=" itself, which is no longer needed
        char* value = separator + 1;
        while (IsBlank(*value)) ++value;
        line.value = value;
        p = EndTextAt(EndOfLine(value));
      } else {
        // No "=": the key runs to the line end and the value is empty.
        const bool atLineEnd = *separator != 0;
        *keyEnd = 0;
        // If no blanks were cut, the zero overwrote the CR or LF itself, so parsing goes on one
        // byte later. For "Flag\r\n" that is the LF. For "Flag  \r\n" separator still points at
        // the CR.
        p = (atLineEnd && keyEnd == separator) ? separator + 1 : separator;
      }
    }
    while (IsLineEnd(*p)) ++p;
  }
}

std::string ComposeIniText(const std::vector<IniLine>& lines, bool utf8) {
  // Reserves an upper bound: 5 covers each line's brackets, "; " or " = " plus CRLF, and 5 covers
  // the mark plus its CRLF.
  size_t size = utf8 ? 5 : 0;
  for (const IniLine& line : lines) size += std::strlen(line.name) + std::strlen(line.value) + 5;
  std::string out;
  out.reserve(size);
  // The mark gets a line of its own; the lines' texts are written as they are, without conversion.
  if (utf8) out.append("\xEF\xBB\xBF\r\n");
  for (const IniLine& line : lines) {
    switch (line.kind) {
      case IniLineKind::Group: out.append("[").append(line.name).append("]"); break;
      case IniLineKind::Comment: out.append("; ").append(line.name); break;
      case IniLineKind::Key: out.append(line.name).append(" = ").append(line.value); break;
    }
    out.append("\r\n");
  }
  return out;
}

bool StartsWithUtf8Mark(std::string_view bytes) { return bytes.substr(0, kUtf8MarkSize) == "\xEF\xBB\xBF"; }

bool IniNamesEqual(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // The terminating zeros are compared too, so "Key" matches "key" but not "Keys".
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
    if (*a == 0) return true;
  }
}

ptrdiff_t FindIniGroup(const std::vector<IniLine>& lines, const char* name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == IniLineKind::Group && IniNamesEqual(lines[i].name, name)) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

ptrdiff_t FindIniKey(const std::vector<IniLine>& lines, ptrdiff_t group, const char* key) {
  // The search starts after the group line and stops at the next group; with two groups of the
  // same name, FindIniGroup returns the first, so only that one is searched.
  for (size_t i = static_cast<size_t>(group + 1); i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    if (line.kind == IniLineKind::Group) break;
    if (line.kind == IniLineKind::Key && IniNamesEqual(line.name, key)) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

std::string IniValueText(const char* value, bool utf8) {
  std::string_view text = TrimLeadingBlanks(value);
  // Leading blanks are trimmed before the conversion and trailing ones after it, so "  abc \t"
  // gives "abc".
  std::string single = utf8 ? SingleByteFromUtf8(text) : std::string(text);
  return std::string(TrimTrailingBlanks(single));
}

std::string Utf8FromSingleByte(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char b : text) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      // Each byte from 0x80 up becomes two bytes; 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 + (b >> 6)));
      out.push_back(static_cast<char>(0x80 + (b & 0x3F)));
    }
  }
  return out;
}

std::string SingleByteFromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) break;
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // A stray continuation byte, or a lead byte of 0xF8 or above, empties the whole result.
    if (lead < 0xC0 || lead >= 0xF8) return std::string();
    const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t character = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (size_t k = 1; k < length; ++k) {
      // A sequence cut off by the end keeps the characters converted so far, unlike an invalid
      // byte, which empties the result.
      if (i + k >= text.size() || text[i + k] == 0) return out;  // cut off by the end
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return std::string();
      character = (character << 6) | (next & 0x3Fu);
    }
    // A character above 0xFF has no single byte, so 0xC4 0x80, which decodes to 0x100, empties the
    // result.
    if (character > 0xFF) return std::string();
    if (character == 0) break;  // a zero ends a single-byte text
    out.push_back(static_cast<char>(character));
    i += length;
  }
  return out;
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return text.substr(0, n);
}

}  // namespace qv
