#include "driver/silent_install.h"

#include "driver/companion_programs.h"
#include "platform/folders.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"

namespace qv {

std::string SilentStartMenuFolder(const RunRecord& record, const std::string& programsFolder) {
  std::string name = record.startMenuName;
  if (name.empty()) name = NameBeforeFirstDot(record.config.progExe);
  return programsFolder + AddBackslash(name);
}

void SilentInstall(RunRecord& record, SilentInstallSteps& steps) {
  steps.ApplySettings();

  record.installFolder = AddBackslash(record.defaultInstallDir);
  steps.SetInstallDirVariable(record.installFolder);

  // Nobody is there to see the program start after a silent installation.
  record.startProgram = 0;

  steps.ExtractProgramFiles();
  steps.CopyUpdaterLanguage();

  if (!record.programLinkName.empty() && record.noUninstallFlag == 0) {
    steps.RegisterUninstall(record.config.guid, SilentUninstallEntry(record));
  }
  // Without a configured link name, uninstall.dat records the program's name
  // for the program's links; the links get that name too, so that the
  // uninstaller finds what it was told about (and no link is called ".lnk").
  ApplyProgramLinkDefault(record);
  // Task.Desktop, or the previous installation's choice where there was one.
  if (record.desktopIconDefault != 0) record.desktopLinkPath = steps.CreateDesktopLink();

  record.startMenuFolder.clear();
  if (record.startMenuFlag != 0) {
    record.startMenuFolder = SilentStartMenuFolder(record, steps.ProgramsFolder());
    steps.CreateStartMenuEntries();
  }

  steps.RunUserTasks();
  if (record.noUninstallFlag == 0) steps.WriteUninstallData();
  if (!record.scriptFile.empty()) steps.RunSetupScript(record.setupFolder + record.scriptFile);

  const SetupConfig& c = record.config;
  if (!c.afterSetup.empty() && AfterSetupRuns(record.runMode)) {
    const std::string program = record.setupFolder + c.afterSetup;
    if (steps.FileExists(program)) steps.RunAfterSetupProgram(program, c.afterParam, record.setupFolder);
  }

  if (!record.setupFolder.empty()) steps.RemoveSetupFolder(record.setupFolder);
  if (record.rebootFlag != 0) steps.PromptReboot();
}

}  // namespace qv
