#pragma once
// The wizard's installation and its end: the Install command with the step
// list and the progress bar, the previous-installation key, and the end
// sequence after the event loop (impersonation, after-setup program, setup
// folder, restart prompt, program start).
//
// The order and the conditions are here, portably; what each step does to the
// machine goes through InstallSteps and EndSteps (install_sequence_win.cpp on
// Windows, recording fakes in the tests).
#include <string>

#include "actions/uninstall_data.h"
#include "driver/exit_codes.h"
#include "platform/registry_strings.h"

namespace qv {

class WindowServices;
struct RunRecord;
struct SetupConfig;
struct TextTable;

class InstallSteps {
 public:
  virtual ~InstallSteps() = default;
  // Sets the process variable "InstallDir" for the programs started later.
  virtual void SetInstallDirVariable(const std::string& installFolder) = 0;
  // Into record.installFolder, advancing the progress bar.
  virtual void ExtractProgramFiles() = 0;
  virtual void CopyUpdaterLanguage() = 0;
  // Returns the desktop link's file path.
  virtual std::string CreateDesktopLink() = 0;
  virtual void CreateStartMenuEntries() = 0;
  virtual void WriteRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                   const std::string& text) = 0;
  virtual void RunUserTasks() = 0;
  // With Task.RegisterUninstall: the entry the silent installation registers.
  virtual void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) = 0;
  virtual void WriteUninstallData() = 0;
  virtual void RunSetupScript(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // What the installation has achieved so far: the last extraction's program
  // files and the copies of the user tasks.
  virtual InstallOutcome Outcome() = 0;
};

class EndSteps {
 public:
  virtual ~EndSteps() = default;
  // Ends the administrator login's impersonation, when there is one.
  virtual void EndImpersonation() = 0;
  // Runs the after-setup program under its rules (named, present, not
  // cancelled, run mode) and waits for it.
  virtual void RunAfterSetupProgram() = 0;
  virtual void RemoveSetupFolder(const std::string& folder) = 0;
  // SetupPromptReboot: asks whether to restart Windows.
  virtual void PromptReboot() = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // StartProgram (program, no parameters, working folder, flags 0).
  virtual void StartProgram(const std::string& program, const std::string& workingFolder) = 0;
};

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

// The Install command, run inside one dispatch of the event loop. Events that arrive meanwhile are taken
// and discarded at each drain. Ends on the finished page: FinishButton in
// place of CancelButton, RunProgCheck shown for an ".exe" program.
//
// Files that could not be written do not stop the installation, but they are
// not passed over in silence: the copy error is shown once, after the last
// step and before the finished page, and neither the program-files line of the
// step list nor the status line then claims completion. A damaged package has
// had its own message during the extraction. Returns what was achieved.
InstallOutcome RunInstallCommand(WindowServices& ui, RunRecord& record, const TextTable& texts, InstallSteps& steps,
                                 const std::string& startMenuBase);

// The end sequence after the event loop (or straight after a wizard window
// that could not be built). Returns before the orderly exit.
void RunEndSequence(const RunRecord& record, EndSteps& steps);

// Takes window events until none is queued, so that the windows repaint.
void DrainEvents(WindowServices& ui);

}  // namespace qv
