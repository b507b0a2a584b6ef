#include "driver/exit_codes.h"

#include "driver/companion_programs.h"
#include "package/extraction.h"

namespace qv {

InstallOutcome ProgramFilesOutcome(const Package& package) {
  InstallOutcome outcome;
  outcome.packageDamaged = package.damaged();
  outcome.programFilesNotWritten = package.counts().unwritable;
  return outcome;
}

ExitCode ExitCodeOfInstallation(const InstallOutcome& outcome) {
  if (outcome.packageDamaged) return ExitCode::kDamagedPackage;
  if (FilesNotWritten(outcome)) return ExitCode::kFilesNotWritten;
  return ExitCode::kCompleted;
}

ExitCode ExitCodeOfWizard(bool installed, bool cancelled, const InstallOutcome& outcome) {
  if (!installed || cancelled) return ExitCode::kWizardCancelled;
  return ExitCodeOfInstallation(outcome);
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
