#include <windows.h>

#include "package/admin_login.h"
#include "package/replace_check.h"
#include "platform/file.h"

namespace qv {

int CopyFileWithLogin(const std::string& source, const std::string& target, LoginFallback& login, CopyFileUi& ui) {
  auto copy = [&] { return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0; };
  if (copy()) return 1;
  // An administrator whose copy failed would gain nothing from the login.
  if (login.IsAdministrator()) {
    ui.NoteCopyFailed();
    return 0;
  }
  login.AdministratorLogin();
  if (copy()) return 1;
  ui.NoteCopyFailed();
  ui.ShowCopyError();
  return 0;
}

int ReplaceFileCheck(const std::string& source, const std::string& target, LoginFallback& login, CopyFileUi& ui) {
  if (FileExists(target)) return ui.AskReplaceFile(source, target);
  CopyFileWithLogin(source, target, login, ui);
  return 1;  // a copy was attempted
}

}  // namespace qv
