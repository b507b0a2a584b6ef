// The running-instance check: is the program that is about to be installed
// running? A named mutex that the program holds answers it best; without one
// the process list is searched for the program's file name.
#include <windows.h>

#include "driver/companion_programs.h"
#include "platform/process.h"
#include "platform/unique_handle_win.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {
namespace {

// Creates the mutex for a moment only: the installer must not keep it, or the
// program could not start while the wizard is open. A mutex that a copy run
// by another user holds may refuse this user: the refusal says just as well
// that it exists.
bool MutexExists(const std::string& name) {
  UniqueKernelHandle mutex(CreateMutexA(nullptr, FALSE, name.c_str()));
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED);
}

}  // namespace

bool RunningInstanceFound(const SetupConfig& config) {
  if (!config.mutexString.empty()) return MutexExists(config.mutexString);
  return ProcessRunning(config.progExe);
}

StartupCheckResult CheckRunningInstance(const RunRecord& record, const RequesterTexts& texts,
                                        const StartupServices& services) {
  const SetupConfig& config = record.config;
  if (!RunningInstanceFound(config)) return StartupCheckResult::Continue;

  const int answer =
      AskUser(services.showMessage, texts.runningWarningTitle,
              RunningInstanceWarningText(texts.runningWarningMessage, config.titel, texts.runningWarningHint),
              kRunningInstanceWarningFlags);
  if (answer != kAnswerCancel) return StartupCheckResult::Continue;
  if (services.removeSetupFolder) services.removeSetupFolder(record.setupFolder);
  return StartupCheckResult::CancelledAtWarning;
}

}  // namespace qv
