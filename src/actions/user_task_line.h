#pragma once
// The text rules of user-task lines, apart from anything they do to the
// machine: fields, decimal numbers, placeholders and link names;
// the text and path helpers they share are in base/.
// A task line is outside input; every rule here accepts any byte string.
#include <cstdint>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"

namespace qv {

// Fields of a task line, split at every "|". Field numbers count from 1;
// a field the line lacks reads as the empty text.
class TaskFields {
 public:
  explicit TaskFields(const std::string& line);
  const std::string& operator[](size_t number) const;
  size_t Count() const { return fields_.size(); }

 private:
  std::vector<std::string> fields_;
};

// A decimal number as task lines write it: leading spaces and tabs, one
// optional "+" or "-", then digits up to the first other character; no digits
// give 0. Computed in 32 bits with wrap-around, so 2147483649 and
// -2147483647 read alike.
int32_t ReadTaskDecimal(const std::string& text);
// The low byte of a number read as a signed value (kinds, icon indexes).
inline int8_t LowSignedByte(int32_t value) { return static_cast<int8_t>(static_cast<uint32_t>(value) & 0xFFu); }

// The placeholders of kinds 5, 6 and 8.
std::string ReplaceInstallDir(const std::string& text, const std::string& installFolder);  // %InstallDir%, %ProgDir%
std::string ReplacePreferencePlaceholders(const std::string& text, const std::string& installFolder,
                                          const std::string& startMenuFolder, int32_t languageId);

// The link name with ".lnk" appended unless its last four characters are
// ".lnk" (compared case-sensitively).
std::string LinkFileName(const std::string& name);
// The path in double quotes, for a command line.
std::string QuoteForCommandLine(const std::string& path);

}  // namespace qv
