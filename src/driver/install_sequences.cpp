#include "driver/install_sequences.h"

#include <cctype>

#include "base/path.h"
#include "base/text.h"
#include "driver/companion_programs.h"
#include "driver/install_steps.h"
#include "package/extraction.h"
#include "platform/run_log.h"
#include "setup/apply_settings.h"
#include "setup/install_folder_check.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"
#include "setup/text_table.h"
#include "ui/window_services.h"
#include "ui/wizard_window.h"

namespace qv {

namespace {

constexpr char kCopyrightSign[] = "\xA9 ";  // the sign (c) in the ANSI code page, then a blank
constexpr int kStepListPosition3 = 3;
constexpr unsigned kCopyErrorFlags = kMessageOk | kMessageErrorIcon;
constexpr char kPutBackStepText[] = "Nothing was changed: the earlier state is restored.";

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

void AddStep(WindowServices& ui, int position, const std::string& text) {
  (void)ui.AddControlItem(kStepList, position, text);
}

// Task.ScriptFile, when the setup folder has it.
void RunSetupScriptStep(const RunRecord& record, InstallSteps& steps) {
  if (record.config.scriptFile.empty()) return;
  const std::string script = record.setupFolder + record.config.scriptFile;
  if (steps.FileExists(script)) steps.RunSetupScript(script);
}

// The earlier version's files that this package no longer has go only when
// the installation is complete: over a failed one the earlier version may
// still need them.
void RemoveDroppedFilesStep(InstallSteps& steps) {
  if (InstallationComplete(steps.Outcome())) steps.RemoveDroppedFiles();
}

// The after-setup program runs when it is named, its file exists, the wizard
// was not `cancelled` and the run mode allows it; the installer waits for it.
void RunAfterSetupStep(const RunRecord& record, bool cancelled, InstallSteps& steps) {
  const SetupConfig& config = record.config;
  if (config.afterSetup.empty() || cancelled || !AfterSetupRuns(record.runMode)) return;
  const std::string program = record.setupFolder + config.afterSetup;
  if (steps.FileExists(program)) steps.RunAfterSetupProgram(program, config.afterParam, record.setupFolder);
}

// The end of an Install command whose failure was put back: the step list
// says so, the copy error is shown (a damaged package had its own message),
// and the finished page offers no program to start. A cancel ends the wizard
// without a page.
InstallOutcome PutBackInstallCommand(WindowServices& ui, RunRecord& record, const TextTable& texts, InstallSteps& steps,
                                     bool cancelled) {
  InstallOutcome outcome = steps.Outcome();
  LogStep(cancelled ? "installation cancelled during the copy: putting back what it wrote"
                    : "installation failed: putting back what it wrote");
  steps.EndInstallation(true);
  outcome.rolledBack = true;
  outcome.cancelled = cancelled;
  // Nothing changed, so nothing is owed: no restart, no program start.
  record.rebootFlag = 0;
  record.startProgram = 0;
  ui.HideControl(kProgressBar, true);
  if (cancelled) return outcome;
  ui.SetControlItemText(
      kStepList, kStepListPosition3,
      texts.install.copyFilesStep + "   -->   *** " + OutcomeText(outcome, texts, texts.install.completed) + " ***");
  AddStep(ui, -1, kPutBackStepText);
  if (FilesNotWritten(outcome)) {
    (void)ui.ShowMessage(texts.requester.copyErrorTitle, texts.requester.copyErrorMessage, kCopyErrorFlags);
  }
  ui.SetControlText(kStatusText, OutcomeText(outcome, texts, texts.page05.installCompleted));
  ui.HideControl(kCancelButton, true);
  ui.HideControl(kFinishButton, false);
  return outcome;
}

bool Failed(const InstallOutcome& outcome) { return outcome.packageDamaged || FilesNotWritten(outcome); }

// The end of a silent installation whose failure was put back: the
// after-setup program still runs (as after any failed installation), no
// restart is owed, and the exit code tells what went wrong.
InstallOutcome PutBackSilentInstall(RunRecord& record, InstallSteps& steps) {
  InstallOutcome outcome = steps.Outcome();
  LogStep("installation failed: putting back what it wrote");
  steps.EndInstallation(true);
  outcome.rolledBack = true;
  record.rebootFlag = 0;
  RunAfterSetupStep(record, false, steps);
  if (!record.setupFolder.empty()) steps.RemoveSetupFolder(record.setupFolder);
  return outcome;
}

}  // namespace

void DrainEvents(WindowServices& ui) {
  while (ui.PollEvent() != kEventNone) {
  }
}

std::string StepListTitleLine(const SetupConfig& config) {
  std::string line = config.titel;
  if (!config.version.empty()) line += "  -  Version " + config.version;
  if (!config.date.empty()) line += "   (" + config.date + ")";
  return line;
}

std::string StepListAuthorLine(const SetupConfig& config, const std::string& titleLine) {
  std::string line = config.author.empty() ? titleLine : kCopyrightSign + config.author;
  if (!config.email.empty()) line += "   ( " + config.email + " )";
  return line;
}

std::string StartMenuForNextInstallation(const std::string& startMenuFolder, const std::string& startMenuBase) {
  std::string name = startMenuFolder;
  if (!startMenuBase.empty() && StartsWithNoCase(name, startMenuBase)) name = name.substr(startMenuBase.size());
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name;
}

std::string OutcomeText(const InstallOutcome& outcome, const TextTable& texts, const std::string& ready) {
  // The damaged-installation text ends in blanks that only pad its message box.
  if (outcome.packageDamaged) return std::string(TrimTrailing(kDamagedInstallationText, " "));
  if (FilesNotWritten(outcome)) return texts.requester.copyErrorMessage;
  return ready;
}

InstallOutcome RunInstallCommand(WindowServices& ui, RunRecord& record, const TextTable& texts, InstallSteps& steps,
                                 const std::string& startMenuBase) {
  // The install page cannot be left or repeated from here on.
  ui.HideControl(kInstallText, true);
  ui.HideControl(kStatusText, false);
  ui.HideControl(kStepList, false);
  ui.HideControl(kBackButton, true);
  ui.HideControl(kInstallButton, true);
  ui.SetControlState(kRunProgCheck, 0);
  ui.SetControlText(kStatusText, texts.page05.installStatus + " .....");
  DrainEvents(ui);

  record.installFolder = AddBackslash(ui.GetControlText(kProgDirField));
  steps.SetInstallDirVariable(record.installFolder);

  const std::string titleLine = StepListTitleLine(record.config);
  AddStep(ui, 0, titleLine);
  const std::string authorLine = StepListAuthorLine(record.config, titleLine);
  AddStep(ui, 1, authorLine);
  AddStep(ui, 2, std::string());
  DrainEvents(ui);

  AddStep(ui, kStepListPosition3, texts.install.copyFilesStep + " .....");
  DrainEvents(ui);

  const bool undoable = steps.BeginInstallation();
  ui.HideControl(kProgressBar, false);
  steps.ExtractProgramFiles();
  if (undoable && (steps.CancelRequested() || Failed(steps.Outcome()))) {
    return PutBackInstallCommand(ui, record, texts, steps, steps.CancelRequested());
  }
  ui.SetControlItemText(kStepList, kStepListPosition3,
                        texts.install.copyFilesStep + "   -->   *** " +
                            OutcomeText(steps.Outcome(), texts, texts.install.completed) + " ***");
  AddStep(ui, -1, std::string());
  DrainEvents(ui);

  // The wizard's installation names the program's links after the step
  // list's author line when StartMenue.ProgLink is missing.
  record.programLinkName = record.config.progLink.value_or(authorLine);
  steps.CopyUpdaterLanguage();

  if (ui.GetControlState(kDesktopIconCheck) != 0) {
    AddStep(ui, -1, texts.install.desktopIconStep);
    DrainEvents(ui);
    record.desktopLinkPath = steps.CreateDesktopLink();
  }
  if (ui.GetControlState(kNoStartMenuCheck) != 0) record.startMenuFlag = 0;
  if (record.startMenuFlag != 0) {
    AddStep(ui, -1, texts.install.startMenuStep);
    DrainEvents(ui);
    steps.CreateStartMenuEntries();
  }

  if (!record.config.guid.empty()) {
    const std::string key = PreviousInstallationKey(record.config.guid);
    steps.WriteRegistryString(RegistryRoot::CurrentUser, key, kPreviousInstallDirValue, record.installFolder);
    steps.WriteRegistryString(RegistryRoot::CurrentUser, key, kPreviousStartMenuValue,
                              StartMenuForNextInstallation(record.startMenuFolder, startMenuBase));
    steps.WriteRegistryString(RegistryRoot::CurrentUser, key, kPreviousDesktopIconValue,
                              ui.GetControlState(kDesktopIconCheck) != 0 ? "1" : "0");
    steps.WriteRegistryString(RegistryRoot::CurrentUser, key, kPreviousVersionValue, record.config.version);
  }

  AddStep(ui, -1, texts.install.additionalLinksStep);
  steps.RunUserTasks();
  // Task.RegisterUninstall lists the program among the system's installed
  // programs, as the silent installation always does.
  if (record.config.registerUninstall != 0 && record.config.noUninstall == 0 && !record.programLinkName.empty()) {
    steps.RegisterUninstall(record.config.guid, SilentUninstallEntry(record));
  }
  if (record.config.noUninstall == 0) steps.WriteUninstallData();
  steps.CarryForwardEarlierInstallation();
  RunSetupScriptStep(record, steps);
  if (undoable && Failed(steps.Outcome())) return PutBackInstallCommand(ui, record, texts, steps, false);
  steps.EndInstallation(false);
  RemoveDroppedFilesStep(steps);

  ui.HideControl(kProgressBar, true);
  const InstallOutcome outcome = steps.Outcome();
  if (FilesNotWritten(outcome)) {
    (void)ui.ShowMessage(texts.requester.copyErrorTitle, texts.requester.copyErrorMessage, kCopyErrorFlags);
  }
  ui.SetControlText(kStatusText, OutcomeText(outcome, texts, texts.page05.installCompleted));
  if (IsExeProgram(record.config.progExe)) {
    ui.SetControlState(kRunProgCheck, record.startProgram != 0 ? 1 : 0);
    ui.HideControl(kRunProgCheck, false);
  }
  ui.HideControl(kCancelButton, true);
  ui.HideControl(kFinishButton, false);
  return outcome;
}

void RunEndSequence(const RunRecord& record, bool cancelled, InstallSteps& steps) {
  steps.EndImpersonation();
  RunAfterSetupStep(record, cancelled, steps);
  steps.RemoveSetupFolder(record.setupFolder);
  if (record.rebootFlag != 0) {
    // /NORESTART forbids the question too; the program is not started
    // either, as the restart it would come before is still owed.
    if (record.noRestart != 0) {
      LogStep("restart needed (Task.Reboot): not asked (/NORESTART)");
    } else {
      steps.PromptReboot();
    }
    return;
  }
  // Only a program that this run installed is started: before the Install
  // command there is no installation folder, and the bare program name would
  // be looked for in the current folder instead.
  if (record.startProgram != 0 && !record.installFolder.empty()) {
    const std::string program = record.installFolder + record.config.progExe;
    if (steps.FileExists(program)) steps.StartProgram(program, record.installFolder);
  }
}

std::string SilentStartMenuFolder(const RunRecord& record, const std::string& programsFolder) {
  return programsFolder + AddBackslash(record.startMenuName);
}

InstallOutcome SilentInstall(RunRecord& record, InstallSteps& steps) {
  steps.ApplySettings();

  record.installFolder = AddBackslash(record.defaultInstallDir);
  LogStep("installation folder " + record.installFolder);
  // A folder that is no full path would land in the current folder, whoever
  // watches; the other refusals are for runs that nobody would see land
  // somewhere unexpected.
  const std::string problem = record.unattended != 0 ? steps.InstallFolderProblem(record.installFolder)
                              : IsFullFolderPath(record.installFolder) ? std::string()
                                                                       : "not a full path";
  if (!problem.empty()) {
    LogStep("installation folder refused: " + problem);
    if (!record.setupFolder.empty()) steps.RemoveSetupFolder(record.setupFolder);
    InstallOutcome refused;
    refused.folderRefused = true;
    return refused;
  }
  steps.SetInstallDirVariable(record.installFolder);

  // Nobody is there to see the program start after a silent installation.
  record.startProgram = 0;

  const bool undoable = steps.BeginInstallation();
  steps.ExtractProgramFiles();
  if (undoable && Failed(steps.Outcome())) return PutBackSilentInstall(record, steps);
  steps.CopyUpdaterLanguage();

  if (!record.programLinkName.empty() && record.config.noUninstall == 0) {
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
  if (record.config.noUninstall == 0) steps.WriteUninstallData();
  steps.CarryForwardEarlierInstallation();
  RunSetupScriptStep(record, steps);
  if (undoable && Failed(steps.Outcome())) return PutBackSilentInstall(record, steps);
  steps.EndInstallation(false);
  RemoveDroppedFilesStep(steps);
  RunAfterSetupStep(record, false, steps);

  if (!record.setupFolder.empty()) steps.RemoveSetupFolder(record.setupFolder);
  InstallOutcome outcome = steps.Outcome();
  if (record.rebootFlag != 0) {
    outcome.restartNeeded = true;
    if (record.unattended != 0 || record.noRestart != 0) {
      LogStep("restart needed (Task.Reboot): not asked, not restarted");
    } else {
      LogStep("restart needed (Task.Reboot): asking whether to restart Windows");
      steps.PromptReboot();
    }
  }
  return outcome;
}

}  // namespace qv
