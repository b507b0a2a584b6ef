#pragma once
// The check before a user task replaces a file: a missing target is copied at
// once, an existing one only after the user has compared the two versions in
// the copy-file dialog and answered Yes. A copy that fails for lack of rights
// gets one retry after the administrator login.
//
// The version text of a file is three fields joined with "|": the FileVersion
// string, the FileDescription string and the name of the language of the
// file's first translation. Missing values are empty fields.
#include <cstdint>
#include <string>

namespace qv {

class LoginFallback;

// What the check needs from the user interface (ui/copy_file_dialog_win.h).
class CopyFileUi {
 public:
  virtual ~CopyFileUi() = default;
  // Shows the copy-file dialog for the two files; on Yes it copies with
  // CopyFileWithLogin. 1 for Yes, 0 for No or when the dialog failed.
  virtual int AskReplaceFile(const std::string& source, const std::string& target) = 0;
  // The copy error (Requester.RQ6_Titel / Requester.RQ6_Msg, error icon).
  virtual void ShowCopyError() = 0;
  // Told of every copy that failed for good, also where no message is shown
  // (an administrator's), so that the installation can report at its end
  // that files are missing.
  virtual void NoteCopyFailed() {}
};

// --- Windows (replace_check_win.cpp, replace_check_version_win.cpp) ---

// 1 when the target did not exist (a copy was attempted) or the user chose
// Yes; 0 when the user chose No or the dialog could not be opened.
int ReplaceFileCheck(const std::string& source, const std::string& target, LoginFallback& login, CopyFileUi& ui);
// Copies, overwriting an existing target; on failure a non-administrator gets
// the login and one more try, and the copy error if that fails too.
// 1 when the file was copied, else 0.
int CopyFileWithLogin(const std::string& source, const std::string& target, LoginFallback& login, CopyFileUi& ui);
// The version text of the file at `path`, read through "Version.dll" from the
// system folder. "||" for a missing or empty file or one without version
// information.
std::string FileVersionText(const std::string& path);
struct VersionFields;
// The same three values as separate fields, so that a "|" inside a
// description cannot shift the fields of the dialog.
VersionFields ReadFileVersion(const std::string& path);
// The file's creation time in local time as FormatCreationTime writes it;
// empty when it cannot be read.
std::string FileCreationTimeText(const std::string& path);

// --- Portable helpers (replace_check.cpp) ---

struct VersionFields {
  std::string version;
  std::string description;
  std::string language;
};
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
