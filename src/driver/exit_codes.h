#pragma once
// The installer's process exit codes, for the deployment tools that start it
// (mostly with /Q) and must know whether the program is now installed. 0 means
// one thing only: the installation ran to its end and every program file and
// copied file was written. Every other way out has a code of its own. 1 is
// left unused on purpose: it is what a tool sees from many a generic failure,
// and it must never be mistaken for one of these answers.
//
// The table in README.md ("Exit codes") lists the same values; keep the two
// in step.
#include <cstdint>

namespace qv {

class Package;
enum class StartupCheckResult;

enum class ExitCode : int {
  kCompleted = 0,
  // The installer's own package or the program-files package is missing, cut
  // short or damaged, or the before-setup program is missing from it. The
  // damaged-installation message has been shown (not in a silent run).
  kDamagedPackage = 2,
  // At least one program file or copied file could not be written. Without
  // rollback the installation ran to its end around it; with rollback
  // (Settings.Rollback) everything it wrote was put back. The same holds for a
  // damaged package (2).
  kFilesNotWritten = 3,
  // The running-instance warning was answered Cancel.
  kRunningInstanceCancelled = 4,
  // The before-setup program ended with its veto code.
  kBeforeSetupVeto = 5,
  // The wizard was cancelled or closed before the installation had run, or
  // cancelled during the copy where the installation is rolled back
  // (Settings.Rollback): then nothing is changed either.
  kWizardCancelled = 6,
  // The wizard window could not be made: nothing was installed.
  kWizardUnavailable = 7,
  // A silent run refused its installation folder (the one on the command
  // line, or the default): not a full path (any silent run), or, unattended,
  // a character or a length that Windows refuses, a system folder or the
  // current folder. Nothing was installed.
  kFolderRefused = 10,
  // A newer version of the program is installed and setup.ini refuses to
  // replace it by an older one (Settings.NoDowngrade) without /ALLOWDOWNGRADE.
  // Nothing was installed; the wizard said so, an unattended run only logs it.
  kDowngradeRefused = 11,
  // The installation completed, and Windows must restart to finish it
  // (Task.Reboot): the restart question was declined, or not asked in an
  // unattended run or with /NORESTART. The value is the one deployment tools
  // know as "success, restart required".
  kRestartNeeded = 3010,
};

constexpr int ExitCodeValue(ExitCode code) { return static_cast<int>(code); }

// What an installation that ran achieved: the program files of the extraction
// and the files copied by the user tasks.
struct InstallOutcome {
  bool packageDamaged = false;        // the program-files package was missing or damaged
  uint32_t programFilesNotWritten = 0;  // program files that could not be created or written
  uint32_t copiesFailed = 0;          // copied files (user tasks) that could not be written
  bool restartNeeded = false;         // Task.Reboot: Windows must restart to finish
  bool folderRefused = false;         // the silent run refused its folder; nothing installed
  bool rolledBack = false;            // the installation failed and everything it wrote was put back
  bool cancelled = false;             // the wizard's Cancel during the copy (then rolled back)
};

// True when some file that should be on the machine is not: the copy error is
// owed to the user then.
inline bool FilesNotWritten(const InstallOutcome& outcome) {
  return outcome.programFilesNotWritten > 0 || outcome.copiesFailed > 0;
}
inline bool InstallationComplete(const InstallOutcome& outcome) {
  return !outcome.folderRefused && !outcome.packageDamaged && !FilesNotWritten(outcome);
}

// What the last extraction of the program files into `package` achieved
// (copiesFailed stays 0): a package that could not be read or held damaged or
// hostile entries counts as damaged.
InstallOutcome ProgramFilesOutcome(const Package& package);

// The exit code of an installation that ran. A damaged package outweighs
// files that could not be written: it says more about what went wrong; a
// restart is owed only to an installation that is otherwise complete.
ExitCode ExitCodeOfInstallation(const InstallOutcome& outcome);
// The exit code of a wizard whose window was shown: cancelled or closed
// before the Install command ran (`installed` false, or the cancelled flag
// set), else what the installation achieved.
ExitCode ExitCodeOfWizard(bool installed, bool cancelled, const InstallOutcome& outcome);
// What `code` means, in a few words, for the last line of the log.
const char* ExitCodeMeaning(ExitCode code);

// The exit code of a start-up check that ended the run (never Continue).
ExitCode ExitCodeOfStartupCheck(StartupCheckResult result);

}  // namespace qv
