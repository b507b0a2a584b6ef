#pragma once
// The version of a file as the copy-file dialog shows it. The version text of
// a file is three fields joined with "|": the FileVersion string, the
// FileDescription string and the name of the language of the file's first
// translation. Missing values are empty fields.
#include <cstdint>
#include <string>

namespace qv {

struct VersionFields {
  std::string version;
  std::string description;
  std::string language;
};

// --- Windows (file_version_win.cpp) ---

// The version text of the file at `path`, read through "Version.dll" from the
// system folder. "||" for a missing or empty file or one without version
// information.
std::string FileVersionText(const std::string& path);
// The same three values as separate fields, so that a "|" inside a
// description cannot shift the fields of the dialog.
VersionFields ReadFileVersion(const std::string& path);
// The file's creation time in local time as FormatCreationTime writes it;
// empty when it cannot be read.
std::string FileCreationTimeText(const std::string& path);

// --- Portable helpers (file_version.cpp) ---

// Splits a version text at its first two "|"; missing fields are empty.
VersionFields SplitVersionText(const std::string& text);
std::string JoinVersionText(const VersionFields& fields);
// The StringFileInfo key of a translation: language and code page as four
// upper-case hexadecimal digits each, e.g. 040904B0.
std::string TranslationKey(uint16_t language, uint16_t codePage);
// A local time as the dialog shows it when a file has no version:
// "yyyy-mm-dd  hh:ii" (two spaces between date and time).
std::string FormatCreationTime(int year, int month, int day, int hour, int minute);

}  // namespace qv
