#pragma once
// The text rules of user-task lines, apart from anything they do to the
// machine: fields, decimal numbers, placeholders and link names;
// the text and path helpers they share are in base/.
// A task line is outside input; every rule here accepts any byte string.
#include <cstdint>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "base/low_bits.h"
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

// The kind of a task line: its first field read as a decimal number, of
// which the low byte counts, signed (256 is 0, 255 is -1).
int8_t UserTaskKind(const TaskFields& fields);
int8_t UserTaskKind(const std::string& line);

// The placeholders that task lines may hold besides the folder macros
// (platform/folders.h): the installation folder twice over, the start-menu
// folder and the language number.
constexpr const char* kTaskPlaceholders[] = {"%InstallDir%", "%ProgDir%", "%StartMenuDir%", "%LanguageID%"};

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
