#pragma once
// A file copy that a non-administrator may retry once after the
// administrator login. What became of it is told to a CopyFailureReport, which
// the copy-file dialog and the installation's tally implement.
#include <string>

namespace qv {

class LoginFallback;

class CopyFailureReport {
 public:
  virtual ~CopyFailureReport() = default;
  // The copy error (the requester's copy-error title and text, error icon).
  virtual void ShowCopyError() = 0;
  // Told of every copy that failed for good, also where no message is shown
  // (an administrator's), so that the installation can report at its end
  // that files are missing.
  virtual void NoteCopyFailed() {}
};

// Copies, overwriting an existing target; on failure a non-administrator gets
// the login and one more try, and the copy error if that fails too.
// True when the file was copied. Windows builds only.
bool CopyFileWithLogin(const std::string& source, const std::string& target, LoginFallback& login,
                       CopyFailureReport& report);

}  // namespace qv
