#pragma once
// The installer's sequences side by side: the wizard's Install command, the
// end sequence after the wizard, and the silent installation ("/Q"). Each
// reads in its order here, with its conditions; what a step does to the
// machine goes through InstallSteps.
//
// The silent installation, compared with the wizard's: it applies the
// settings itself, registers the uninstall entry (before the links), takes the
// desktop link from Task.Desktop, always puts the start-menu links under the
// current user's Programs folder, writes no previous-installation key and
// never starts the installed program.
#include <string>

#include "driver/exit_codes.h"

namespace qv {

class InstallSteps;
class WindowServices;
struct RunRecord;
struct SetupConfig;
struct TextTable;

// The step list's first line: Info.Titel, "  -  Version " and Info.Version
// when there is one, "   (" Info.Date ")" when there is one.
std::string StepListTitleLine(const SetupConfig& config);
// The second line: "(c) " and Info.Author (the title line without an author),
// then "   ( " Info.EMail " )" when there is one. The sign is byte A9.
std::string StepListAuthorLine(const SetupConfig& config, const std::string& titleLine);

// The "StartMenu" value of the previous-installation key: the start-menu
// folder relative to the Programs folder it lies in (`startMenuBase`), without
// a trailing "\". The next installation takes it as its start-menu folder name
// below the current user's Programs folder, which reproduces the folder the
// user chose. A folder outside `startMenuBase` is stored as it is (without its
// "\"), which the next installation treats as a name like any other.
std::string StartMenuForNextInstallation(const std::string& startMenuFolder, const std::string& startMenuBase);

// The text that marks a finished step or the finished installation: `ready`
// when everything was written, else what went wrong (the damaged-installation
// text, or the copy error's text).
std::string OutcomeText(const InstallOutcome& outcome, const TextTable& texts, const std::string& ready);

// The start-menu folder of a silent installation: `programsFolder` followed by
// the start-menu folder name (as the settings rules settled it) with its "\".
std::string SilentStartMenuFolder(const RunRecord& record, const std::string& programsFolder);

// The Install command, run inside one dispatch of the event loop. Events that
// arrive meanwhile are taken and discarded at each drain. Ends on the finished
// page: FinishButton in place of CancelButton, RunProgCheck shown for an
// ".exe" program.
//
// Files that could not be written do not stop the installation, but they are
// not passed over in silence: the copy error is shown once, after the last
// step and before the finished page, and neither the program-files line of the
// step list nor the status line then claims completion. A damaged package has
// had its own message during the extraction. Returns what was achieved.
InstallOutcome RunInstallCommand(WindowServices& ui, RunRecord& record, const TextTable& texts, InstallSteps& steps,
                                 const std::string& startMenuBase);

// The end sequence after the event loop (or straight after a wizard window
// that could not be built; `cancelled`: the wizard was cancelled): the
// impersonation ends, the after-setup program, the setup folder, then the
// restart prompt or the installed program's start.
void RunEndSequence(const RunRecord& record, bool cancelled, InstallSteps& steps);

// The silent installation: every step in order; none stops it. After the
// uninstall registration, an empty program link name becomes the program's
// name (as uninstall.dat records it), so the desktop and start-menu links
// carry the names the uninstaller is given. Sets the record's installation
// folder (the default installation folder with its "\"), clears the
// start-program flag, and sets the start-menu folder only when Task.StartMenu
// is set (it stays empty otherwise, and uninstall.dat lists the six link names
// without a folder). Returns what was achieved.
//
// An unattended run first checks the installation folder (InstallFolderProblem)
// and ends without installing anything when it is refused. Task.Reboot asks
// whether to restart, except in an unattended run or with /NORESTART; either
// way the outcome says that a restart is owed.
InstallOutcome SilentInstall(RunRecord& record, InstallSteps& steps);

// Takes window events until none is queued, so that the windows repaint.
void DrainEvents(WindowServices& ui);

}  // namespace qv
