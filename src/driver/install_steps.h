#pragma once
// What an installation does to the machine, step by step: one interface for
// the wizard's Install command, the end sequence after the wizard and the
// silent installation. The order and the conditions of each sequence are in
// install_sequences.cpp; the steps themselves are WindowsInstallSteps
// (install_steps_win.h) on the running system and a recording fake in the
// tests.
#include <string>

#include "actions/uninstall_data.h"
#include "driver/exit_codes.h"
#include "platform/registry_strings.h"

namespace qv {

class InstallSteps {
 public:
  virtual ~InstallSteps() = default;

  // --- The installation.
  // The settings rules (setup.ini, the command line, the previous
  // installation) into the run-time record.
  virtual void ApplySettings() = 0;
  // The current user's start-menu Programs folder.
  virtual std::string ProgramsFolder() = 0;
  // Sets the process variable "InstallDir" for the programs started later.
  virtual void SetInstallDirVariable(const std::string& installFolder) = 0;
  // Why an unattended run may not install into `folder` (install_folder_check.h);
  // empty when it may.
  virtual std::string InstallFolderProblem(const std::string& folder) = 0;
  // Into record.installFolder, with the progress display that the steps were
  // made with (none for the silent installation).
  virtual void ExtractProgramFiles() = 0;
  virtual void CopyUpdaterLanguage() = 0;
  // Returns the link's path, which uninstall.dat records for the uninstaller.
  virtual std::string CreateDesktopLink() = 0;
  virtual void CreateStartMenuEntries() = 0;
  virtual void WriteRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                   const std::string& text) = 0;
  // The user tasks, their records going to record.uninstallRecords.
  virtual void RunUserTasks() = 0;
  virtual void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) = 0;
  virtual void WriteUninstallData() = 0;
  // Over an earlier installation in the same folder (found at start-up):
  // uninstall.dat carries forward what the earlier one recorded and this one
  // does not, so that one uninstall removes both. Nothing otherwise.
  virtual void CarryForwardEarlierInstallation() = 0;
  // At the end of a complete installation over an earlier one: removes the
  // earlier version's program files that this package no longer has.
  virtual void RemoveDroppedFiles() = 0;
  virtual void RunSetupScript(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // --- Rollback (platform/install_journal.h).
  // Before the first write into record.installFolder: finishes or undoes what
  // a killed run left there, then starts the journal. True when a failure
  // from here on is put back (Settings.Rollback and an earlier installation).
  virtual bool BeginInstallation() { return false; }
  // The wizard's Cancel was pressed during the copy; heard only while a
  // failure would be put back.
  virtual bool CancelRequested() { return false; }
  // The end of the writing: `undo` puts everything back, newest first;
  // otherwise the kept copies of replaced files go.
  virtual void EndInstallation(bool undo) { (void)undo; }

  // What the installation has achieved so far: the last extraction's program
  // files and the copies of the user tasks.
  virtual InstallOutcome Outcome() = 0;

  // --- The end.
  // Ends the administrator login's impersonation, when there is one.
  virtual void EndImpersonation() = 0;
  // Starts the after-setup program, waits until it ends and lets it go.
  virtual void RunAfterSetupProgram(const std::string& program, const std::string& parameters,
                                    const std::string& workingFolder) = 0;
  virtual void RemoveSetupFolder(const std::string& folder) = 0;
  // Asks the user whether to restart Windows.
  virtual void PromptReboot() = 0;
  // Starts the installed program (no parameters) and lets it run.
  virtual void StartProgram(const std::string& program, const std::string& workingFolder) = 0;
};

}  // namespace qv
