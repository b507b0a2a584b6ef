/*
 * Parses an INI file's bytes once into lines and answers lookups of a key's text or integer value
 * from them. The constructor drops a UTF-8 byte-order mark, parses a zero-terminated copy in
 * place, and records the 1-based file line number of each parsed line; the lines' name and value
 * pointers point into that copy, which the object keeps. FindKey is the lookup that Text and
 * Integer build on.
 */
#include "setup_settings.h"

#include <algorithm>

#include "base/decimal_text.h"

namespace qv::build {

IniFileLines::IniFileLines(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  size_t start = 0;
  if (StartsWithUtf8Mark(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()))) {
    utf8_ = true;
    start = kUtf8MarkSize;
  }
  const size_t size = bytes_.size() - start;
  // Two terminating zeros; the line-start scan below reads buffer_[i + 1], which at the last byte
  // is the first of them.
  buffer_.reset(new char[size + 2]);
  std::copy(bytes_.begin() + static_cast<ptrdiff_t>(start), bytes_.end(), buffer_.get());
  buffer_[size] = 0;
  buffer_[size + 1] = 0;
  // Where each line of the file begins, before the parse writes its zero
  // bytes: CR LF, a lone CR and a lone LF each end one line.
  std::vector<size_t> lineStarts{0};
  for (size_t i = 0; i < size; ++i) {
    const char c = buffer_[i];
    // A CR followed by LF is passed over here, so CR LF counts once, at the LF. Example: "a\r\nb"
    // gives starts {0, 3}.
    if (c == '\n' || (c == '\r' && buffer_[i + 1] != '\n')) lineStarts.push_back(i + 1);
  }
  ParseIniText(buffer_.get(), lines_);
  for (const IniLine& line : lines_) {
    const size_t offset = static_cast<size_t>(line.name - buffer_.get());
    // upper_bound counts the line starts at or before the name's offset, and that count is the
    // 1-based line number: offset 3 in the example above gives 2, offset 0 gives 1.
    lineNumbers_.push_back(
        static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin()));
  }
}

// Only the first group of that name is searched, and only up to the next group line; the first
// matching key wins. -1 when the group or the key is absent. In a UTF-8 file the given names are
// converted to UTF-8 before they are compared.
ptrdiff_t IniFileLines::FindKey(const char* group, const char* key) const {
  const std::string wantedGroup = utf8_ ? Utf8FromSingleByte(group) : std::string(group);
  const std::string wantedKey = utf8_ ? Utf8FromSingleByte(key) : std::string(key);
  size_t i = 0;
  while (i < lines_.size() &&
         !(lines_[i].kind == IniLineKind::Group && IniNamesEqual(lines_[i].name, wantedGroup.c_str()))) {
    ++i;
  }
  for (++i; i < lines_.size() && lines_[i].kind != IniLineKind::Group; ++i) {
    if (lines_[i].kind == IniLineKind::Key && IniNamesEqual(lines_[i].name, wantedKey.c_str())) {
      return static_cast<ptrdiff_t>(i);
    }
  }
  return -1;
}

std::string IniFileLines::Text(const char* group, const char* key, const std::string& fallback) const {
  const ptrdiff_t at = FindKey(group, key);
  return at < 0 ? fallback : IniValueText(lines_[static_cast<size_t>(at)].value, utf8_);
}

int32_t IniFileLines::Integer(const char* group, const char* key, int32_t fallback) const {
  const ptrdiff_t at = FindKey(group, key);
  // A missing key gives the fallback; a present key is always parsed by ParseDecimalPrefix, even
  // when its value is empty.
  return at < 0 ? fallback : ParseDecimalPrefix(lines_[static_cast<size_t>(at)].value);
}

SetupConfig SetupConfigOf(const IniFileLines& setupIni) {
  const std::vector<uint8_t>& bytes = setupIni.bytes();
  // Hands ParseSetupConfig the whole file, byte-order mark included, not the parsed lines.
  return ParseSetupConfig(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qv::build
