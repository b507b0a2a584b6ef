/*
 * Turns what an installation achieved into the process exit code and a few words for the log.
 * ProgramFilesOutcome reads a finished extraction's damage flag and unwritable count.
 * ExitCodeOfInstallation ranks an outcome's flags in a fixed order. ExitCodeOfWizard and
 * ExitCodeOfStartupCheck map the wizard's end and the start-up check's end onto the same codes,
 * and ExitCodeMeaning gives each code its log text.
 */
#include "driver/exit_codes.h"

#include "driver/companion_programs.h"
#include "package/extraction.h"

namespace qv {

// Only the extraction's part is filled; copiesFailed stays 0, and WindowsInstallSteps::Outcome
// adds the user tasks' count from its tally.
InstallOutcome ProgramFilesOutcome(const Package& package) {
  InstallOutcome outcome;
  outcome.packageDamaged = package.damaged();
  outcome.programFilesNotWritten = package.counts().unwritable;
  return outcome;
}

ExitCode ExitCodeOfInstallation(const InstallOutcome& outcome) {
  // The order of the checks is the precedence, and rolledBack and cancelled are not read here. For
  // example, a damaged package with 2 unwritten files and restartNeeded set gives kDamagedPackage
  // (2), not 3 or 3010.
  if (outcome.folderRefused) return ExitCode::kFolderRefused;
  if (outcome.packageDamaged) return ExitCode::kDamagedPackage;
  if (FilesNotWritten(outcome)) return ExitCode::kFilesNotWritten;
  if (outcome.restartNeeded) return ExitCode::kRestartNeeded;
  return ExitCode::kCompleted;
}

const char* ExitCodeMeaning(ExitCode code) {
  switch (code) {
    case ExitCode::kCompleted: return "installed";
    case ExitCode::kDamagedPackage: return "the package is missing, cut short or damaged";
    case ExitCode::kFilesNotWritten:
      return "some files could not be written (see above: installed around them, or put back)";
    case ExitCode::kRunningInstanceCancelled: return "the program is running; nothing was installed";
    case ExitCode::kBeforeSetupVeto: return "the before-setup program refused the installation";
    case ExitCode::kWizardCancelled: return "the wizard was cancelled";
    case ExitCode::kWizardUnavailable: return "the wizard window could not be made";
    case ExitCode::kFolderRefused: return "the installation folder was refused; nothing was installed";
    case ExitCode::kDowngradeRefused: return "a newer version is installed; nothing was installed";
    case ExitCode::kRestartNeeded: return "installed; Windows must restart to finish";
  }
  // Reached only for a value outside the named enumerators, such as an integer cast to ExitCode;
  // every named code has its case above.
  return "unknown";
}

ExitCode ExitCodeOfWizard(bool installed, bool cancelled, const InstallOutcome& outcome) {
  // Either flag outweighs the outcome, so a Cancel during the copy gives 6 even when files also
  // failed.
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
  // A result outside the named enumerators falls back to the damaged-package code.
  return ExitCode::kDamagedPackage;
}

}  // namespace qv
