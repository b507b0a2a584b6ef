#include "actions/replace_check.h"

#include "platform/file.h"

namespace qv {

int ReplaceFileCheck(const std::string& source, const std::string& target, LoginFallback& login, CopyFileUi& ui) {
  if (FileExists(target)) return ui.AskReplaceFile(source, target);
  CopyFileWithLogin(source, target, login, ui);
  return 1;  // a copy was attempted
}

}  // namespace qv
