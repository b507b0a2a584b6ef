#pragma once
// setup.ini and the language files as the installer reads them: the bytes are
// read once, and the same bytes are parsed with the installer's own rules (the
// byte-order mark, the line parse, names compared as the installer compares
// them, a UTF-8 value turned into single-byte text). What the builder checks
// and what it packs are therefore one and the same file contents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ini_parse.h"
#include "setup/setup_config.h"

namespace qv::build {

class IniFileLines {
 public:
  explicit IniFileLines(std::vector<uint8_t> bytes);
  IniFileLines(const IniFileLines&) = delete;
  IniFileLines& operator=(const IniFileLines&) = delete;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool utf8() const { return utf8_; }
  const std::vector<IniLine>& lines() const { return lines_; }
  // The line of the file (from 1) on which lines()[index] stands.
  int LineNumber(size_t index) const { return lineNumbers_[index]; }
  // Where a name of lines() (which the parse leaves in place) stands in bytes().
  size_t FileOffsetOf(const char* name) const {
    return static_cast<size_t>(name - buffer_.get()) + (utf8_ ? kUtf8MarkSize : 0);
  }

  // The installer's look-up: the first group line of that name, then the
  // first key line of that name before the next group line. -1 when absent.
  ptrdiff_t FindKey(const char* group, const char* key) const;
  // As the installer reads the value: `fallback` when the key is absent.
  std::string Text(const char* group, const char* key, const std::string& fallback = std::string()) const;
  int32_t Integer(const char* group, const char* key, int32_t fallback) const;

 private:
  std::vector<uint8_t> bytes_;
  bool utf8_ = false;
  std::unique_ptr<char[]> buffer_;  // parsed in place; the lines point into it
  std::vector<IniLine> lines_;
  std::vector<int> lineNumbers_;
};

// The setup configuration that the installer makes of these bytes.
SetupConfig SetupConfigOf(const IniFileLines& setupIni);

}  // namespace qv::build
