/*
 * Answers the actions' questions without a person. The login check claims the rights are already
 * held. The replace question compares the version numbers of source and target, copies only on a
 * higher one, and logs each answer.
 */
#include "driver/unattended_answers_win.h"

#include "driver/unattended_answers.h"
#include "platform/copy_with_login.h"
#include "platform/file_version.h"
#include "platform/run_log.h"

namespace qv {

bool DeclinedLoginFallback::IsAdministrator() {
  LogStep("administrator login: not offered in an unattended run");
  return true;
}

bool UnattendedReplaceAnswer::AskReplaceFile(const std::string& source, const std::string& target) {
  const std::string newVersion = ReadFileVersion(source).version;
  const std::string oldVersion = ReadFileVersion(target).version;
  const std::string versions = " (new version \"" + newVersion + "\", existing \"" + oldVersion + "\")";
  if (!VersionIsHigher(newVersion, oldVersion)) {
    LogStep("question replace " + target + versions + "; unattended answer: No, the existing file stays");
    return false;
  }
  LogStep("question replace " + target + versions + "; unattended answer: Yes, the version is higher");
  // A failure of this copy goes to report_, which is this object, and so stays unshown, unless
  // ReportCopiesTo named the run's tally.
  CopyFileWithLogin(source, target, login_, *report_);
  return true;
}

void UnattendedReplaceAnswer::ShowCopyError() { LogStep("copy error: not shown in an unattended run"); }

}  // namespace qv
