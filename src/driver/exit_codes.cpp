#include "driver/exit_codes.h"

#include "driver/companion_programs.h"

namespace qv {

ExitCode ExitCodeOfInstallation(const InstallOutcome& outcome) {
  if (outcome.packageDamaged) return ExitCode::kDamagedPackage;
  if (FilesNotWritten(outcome)) return ExitCode::kFilesNotWritten;
  return ExitCode::kCompleted;
}

ExitCode ExitCodeOfStartupCheck(StartupCheckResult result) {
  switch (result) {
    case StartupCheckResult::Continue:
      return ExitCode::kCompleted;
    case StartupCheckResult::CancelledAtWarning:
      return ExitCode::kRunningInstanceCancelled;
    case StartupCheckResult::BeforeSetupMissing:
    case StartupCheckResult::BeforeSetupNotStarted:
      return ExitCode::kDamagedPackage;  // the user was shown the damaged-installation message
    case StartupCheckResult::BeforeSetupVeto:
      return ExitCode::kBeforeSetupVeto;
  }
  return ExitCode::kDamagedPackage;
}

}  // namespace qv
