/*
 * Implements the text rules for user-task lines: splitting into fields numbered from 1, reading
 * the kind, substituting placeholders, and shaping link names and quoted paths.
 */
#include "setup/user_task_line.h"

namespace qv {

// Each "|" ends a field, so n bars give n+1 fields: "a||b|" yields "a", "", "b", "", and an empty
// line yields one empty field.
TaskFields::TaskFields(const std::string& line) {
  size_t start = 0;
  for (;;) {
    const size_t bar = line.find('|', start);
    if (bar == std::string::npos) {
      fields_.push_back(line.substr(start));
      break;
    }
    fields_.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
}

const std::string& TaskFields::operator[](size_t number) const {
  static const std::string kEmpty;
  // Both number 0 and a number past the last field return the shared empty string.
  if (number == 0 || number > fields_.size()) return kEmpty;
  return fields_[number - 1];
}

int8_t UserTaskKind(const TaskFields& fields) { return LowSignedByte(ReadTaskDecimal(fields[1])); }

int8_t UserTaskKind(const std::string& line) { return UserTaskKind(TaskFields(line)); }

std::string ReplaceInstallDir(const std::string& text, const std::string& installFolder) {
  return ReplaceAll(ReplaceAll(text, kTaskPlaceholders[0], installFolder), kTaskPlaceholders[1], installFolder);
}

std::string ReplacePreferencePlaceholders(const std::string& text, const std::string& installFolder,
                                          const std::string& startMenuFolder, int32_t languageId) {
  // Replaces %StartMenuDir% first, then the two install-folder placeholders, then %LanguageID%
  // with the number in decimal.
  std::string out = ReplaceAll(text, kTaskPlaceholders[2], startMenuFolder);
  out = ReplaceInstallDir(out, installFolder);
  return ReplaceAll(out, kTaskPlaceholders[3], std::to_string(languageId));
}

std::string LinkFileName(const std::string& name) {
  static const std::string kSuffix = ".lnk";
  // The suffix test is case-sensitive: "Foo.LNK" becomes "Foo.LNK.lnk", while "Foo.lnk" is
  // returned unchanged.
  if (name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
    return name;
  }
  return name + kSuffix;
}

std::string QuoteForCommandLine(const std::string& path) { return "\"" + path + "\""; }

}  // namespace qv
