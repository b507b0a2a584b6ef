#include <windows.h>

#include "platform/admin_login.h"
#include "platform/copy_with_login.h"

namespace qv {

bool CopyFileWithLogin(const std::string& source, const std::string& target, LoginFallback& login,
                       CopyFailureReport& report) {
  auto copy = [&] { return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0; };
  if (copy()) return true;
  // An administrator whose copy failed would gain nothing from the login.
  if (login.IsAdministrator()) {
    report.NoteCopyFailed();
    return false;
  }
  login.AdministratorLogin();
  if (copy()) return true;
  report.NoteCopyFailed();
  report.ShowCopyError();
  return false;
}

}  // namespace qv
