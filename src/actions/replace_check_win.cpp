/*
 * Asks the user about an existing target, and copies a missing one through the login fallback,
 * returning true whatever that copy's outcome.
 */
#include "actions/replace_check.h"

#include "platform/file.h"

namespace qv {

bool ReplaceFileCheck(const std::string& source, const std::string& target, LoginFallback& login, CopyFileUi& ui) {
  if (FileExists(target)) return ui.AskReplaceFile(source, target);
  CopyFileWithLogin(source, target, login, ui);
  return true;  // a copy was attempted
}

}  // namespace qv
