#pragma once
// A preference file's bytes as a read-only value: parsed once, then asked for
// values by group and key with the reading rules of the preference files
// (names compared without regard to ASCII case, the first group and the first
// key of a name win, blanks around a text removed, a UTF-8 file's texts turned
// single-byte, a missing group or key gives the caller's default). For files
// that are only read, whole, such as setup.ini; files that are written keep
// their in-place rules in platform/ini_file.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/ini_parse.h"

namespace qv {

class IniDocument {
 public:
  // The file's bytes; a leading UTF-8 byte-order mark makes it a UTF-8 file.
  // The text ends at its first zero byte, as a preference file's does.
  explicit IniDocument(std::string_view bytes);
  IniDocument(IniDocument&&) = default;
  IniDocument& operator=(IniDocument&&) = default;

  // The raw value of the key line, or null when the group or the key is missing.
  const char* FindValue(const char* group, const char* key) const;
  std::string ReadString(const char* group, const char* key, const std::string& fallback = std::string()) const;
  int32_t ReadInteger(const char* group, const char* key, int32_t fallback) const;

 private:
  std::unique_ptr<char[]> buffer_;  // the lines point into it
  std::vector<IniLine> lines_;
  bool utf8_ = false;
};

}  // namespace qv
