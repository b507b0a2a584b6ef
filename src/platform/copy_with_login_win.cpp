/*
 * Copies a file over its target; when that fails for a caller who is not an administrator, it runs
 * the administrator login and repeats the same copy once. Each final failure is logged and noted
 * to the report, and only a failed retry also shows the copy error.
 */
#include <windows.h>

#include "platform/admin_login.h"
#include "platform/copy_with_login.h"
#include "platform/install_journal.h"
#include "platform/run_log.h"

namespace qv {

bool CopyFileWithLogin(const std::string& source, const std::string& target, LoginFallback& login,
                       CopyFailureReport& report) {
  // Each attempt first has the journal record the target as replaced; an entry the journal refuses
  // counts as a failed copy.
  auto copy = [&] {
    if (!JournalFileWrite(target, FileWrite::kReplace)) return false;
    if (CopyFileA(source.c_str(), target.c_str(), FALSE) == 0) return false;
    LogStep("file copied: " + source + " -> " + target);
    return true;
  };
  if (copy()) return true;
  const DWORD error = GetLastError();
  // An administrator whose copy failed would gain nothing from the login.
  if (login.IsAdministrator()) {
    LogStep("file not copied: " + target + " (system error " + std::to_string(error) + ")");
    report.NoteCopyFailed();
    return false;
  }
  login.AdministratorLogin();
  if (copy()) return true;
  LogStep("file not copied: " + target + " (system error " + std::to_string(GetLastError()) + ")");
  report.NoteCopyFailed();
  report.ShowCopyError();
  return false;
}

}  // namespace qv
