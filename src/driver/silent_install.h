#pragma once
// The silent installation ("/Q"): the installation actions without the
// wizard. The order and the conditions are here, portably; what each step does
// to the machine goes through SilentInstallSteps (silent_install_win.cpp on
// Windows, a recording fake in the tests).
//
// Compared with the wizard's install sequence it registers the uninstall entry
// (before the links), takes the desktop link from Task.Desktop (recording its
// path, as the wizard does, so that the uninstaller removes it), always puts
// the start-menu links under the current user's Programs folder, writes no
// previous-installation key, never starts the installed program, and hands
// Task.ScriptFile to the script runner whether or not the file exists.
#include <string>

#include "actions/uninstall_data.h"

namespace qv {

struct RunRecord;

class SilentInstallSteps {
 public:
  virtual ~SilentInstallSteps() = default;
  virtual void ApplySettings() = 0;
  // The current user's start-menu Programs folder, SpecialFolder(2).
  virtual std::string ProgramsFolder() = 0;
  // Sets the process variable "InstallDir" for the programs started later.
  virtual void SetInstallDirVariable(const std::string& installFolder) = 0;
  // Into record.installFolder, without progress display.
  virtual void ExtractProgramFiles() = 0;
  virtual void CopyUpdaterLanguage() = 0;
  virtual void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) = 0;
  // Returns the link's path, which uninstall.dat records for the uninstaller.
  virtual std::string CreateDesktopLink() = 0;
  virtual void CreateStartMenuEntries() = 0;
  virtual void RunUserTasks() = 0;
  virtual void WriteUninstallData() = 0;
  virtual void RunSetupScript(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Starts the after-setup program, waits until it ends and releases it.
  virtual void RunAfterSetupProgram(const std::string& program, const std::string& parameters,
                                    const std::string& workingFolder) = 0;
  virtual void RemoveSetupFolder(const std::string& folder) = 0;
  // SetupPromptReboot: asks the user whether to restart Windows.
  virtual void PromptReboot() = 0;
};

// The start-menu folder of a silent installation: `programsFolder` followed by
// the start-menu folder name (as ApplySettings settled it) with its "\".
std::string SilentStartMenuFolder(const RunRecord& record, const std::string& programsFolder);

// Runs every step in order; none stops the installation. After the uninstall
// registration, an empty program link name becomes the program's name (as
// uninstall.dat records it), so the desktop and start-menu links carry the
// names the uninstaller is given. Sets the record's
// installation folder (the default installation folder with its "\"), clears
// the start-program flag, and sets the start-menu folder only when
// Task.StartMenu is set (it stays empty otherwise, and uninstall.dat lists the
// six link names without a folder).
void SilentInstall(RunRecord& record, SilentInstallSteps& steps);

}  // namespace qv
