/*
 * Holds the wizard's Install command and its end sequence in portable form. RunInstallCommand
 * drives the install page through WindowServices and each machine step through InstallSteps. It
 * writes the step list line by line and drains events after each visible change. It ends with the
 * outcome that OutcomeText and the copy-error message report. RunEndSequence runs the EndSteps
 * after the event loop, with the restart prompt ending it early.
 */
#include "driver/install_sequence.h"

#include <cctype>

#include "package/extraction.h"
#include "platform/folders.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"
#include "setup/text_table.h"
#include "ui/settings_page.h"
#include "ui/window_services.h"
#include "ui/wizard_window.h"

namespace qv {

namespace {

constexpr char kCopyrightSign[] = "\xA9 ";  // the sign (c) in the ANSI code page, then a blank
// Index of the program-files line, which is added before the extraction and rewritten with its
// result afterwards.
constexpr int kStepListPosition3 = 3;
constexpr unsigned kCopyErrorFlags = kMessageOk | kMessageErrorIcon;

// The damaged-installation text ends in blanks that only pad its message box.
std::string TrimmedRight(const char* text) {
  // Only trailing blanks are removed, so "Damaged   " becomes "Damaged".
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return trimmed;
}

// Compares byte by byte through std::tolower; a prefix longer than the text never matches, and an
// empty prefix always does.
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

}  // namespace

// Each returned event is dropped, and the loop stops at the first kEventNone.
void DrainEvents(WindowServices& ui) {
  while (ui.PollEvent() != kEventNone) {
  }
}

// For example, titel "Viewer", version "2.1" and an empty date give "Viewer  -  Version 2.1".
std::string StepListTitleLine(const SetupConfig& config) {
  std::string line = config.titel;
  if (!config.version.empty()) line += "  -  Version " + config.version;
  if (!config.date.empty()) line += "   (" + config.date + ")";
  return line;
}

// Without an author the line starts as a copy of the title line; the e-mail part is added in
// either case.
std::string StepListAuthorLine(const SetupConfig& config, const std::string& titleLine) {
  std::string line = config.author.empty() ? titleLine : kCopyrightSign + config.author;
  if (!config.email.empty()) line += "   ( " + config.email + " )";
  return line;
}

// The prefix is removed only when it matches case-insensitively. For example, folder
// "X:\P\Tools\Viewer\" with base "X:\P\" gives "Tools\Viewer", and an empty base keeps the whole
// folder minus its trailing backslashes.
std::string StartMenuForNextInstallation(const std::string& startMenuFolder, const std::string& startMenuBase) {
  std::string name = startMenuFolder;
  if (!startMenuBase.empty() && StartsWithNoCase(name, startMenuBase)) name = name.substr(startMenuBase.size());
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name;
}

// Damage is checked before unwritten files, so a damaged package shows the damaged-installation
// text even when files also failed.
std::string OutcomeText(const InstallOutcome& outcome, const TextTable& texts, const std::string& ready) {
  if (outcome.packageDamaged) return TrimmedRight(kDamagedInstallationText);
  if (FilesNotWritten(outcome)) return texts.requester.rq6Msg;
  return ready;
}

InstallOutcome RunInstallCommand(WindowServices& ui, RunRecord& record, const TextTable& texts, InstallSteps& steps,
                                 const std::string& startMenuBase) {
  // The install page cannot be left or repeated from here on.
  ui.HideControl(kInstallText, 1);
  // The second argument of HideControl is 1 to hide and 0 to show: the status line and step list
  // appear, and Back and Install disappear.
  ui.HideControl(kStatusText, 0);
  ui.HideControl(kStepList, 0);
  ui.HideControl(kBackButton, 1);
  ui.HideControl(kInstallButton, 1);
  ui.SetControlState(kRunProgCheck, 0);
  ui.SetControlText(kStatusText, texts.page05.install + " .....");
  DrainEvents(ui);

  // The folder is taken from the field as the user left it, with a trailing backslash ensured,
  // because later paths are built by appending names (installFolder + progExe).
  record.installFolder = AddBackslash(ui.GetControlText(kProgDirField));
  // Set before any program runs, so the after-setup program and scripts see the chosen folder.
  steps.SetInstallDirVariable(record.installFolder);

  const std::string titleLine = StepListTitleLine(record.config);
  AddStep(ui, 0, titleLine);
  const std::string authorLine = StepListAuthorLine(record.config, titleLine);
  AddStep(ui, 1, authorLine);
  // The empty third line separates the header lines from the steps.
  AddStep(ui, 2, std::string());
  DrainEvents(ui);

  AddStep(ui, kStepListPosition3, texts.install.msg1 + " .....");
  DrainEvents(ui);

  ui.HideControl(kProgressBar, 0);
  steps.ExtractProgramFiles();
  // At this point the outcome holds the extraction only, because the user tasks have not yet run.
  ui.SetControlItemText(kStepList, kStepListPosition3,
                        texts.install.msg1 + "   -->   *** " + OutcomeText(steps.Outcome(), texts, texts.install.ready) +
                            " ***");
  AddStep(ui, -1, std::string());
  DrainEvents(ui);

  // The wizard's installation names the program's links after the step
  // list's author line when StartMenue.ProgLink is missing.
  record.programLinkName = record.config.progLink.value_or(authorLine);
  // Runs after programLinkName is set, like the link and start-menu steps that follow.
  steps.CopyUpdaterLanguage();

  if (ui.GetControlState(kDesktopIconCheck) != 0) {
    AddStep(ui, -1, texts.install.msg2);
    DrainEvents(ui);
    record.desktopLinkPath = steps.CreateDesktopLink();
  }
  // Ticking the NoStartMenu box clears the record's flag, so the start-menu step is skipped and
  // the record shows it for later steps.
  if (ui.GetControlState(kNoStartMenuCheck) != 0) record.startMenuFlag = 0;
  if (record.startMenuFlag != 0) {
    AddStep(ui, -1, texts.install.msg3);
    DrainEvents(ui);
    steps.CreateStartMenuEntries();
  }

  // Without Info.GUID there is no previous-installation key, so the next installation cannot reuse
  // this folder, start menu or desktop choice.
  if (!record.config.guid.empty()) {
    const std::string key = PreviousInstallationKey(record.config.guid);
    steps.WriteRegistryString(RegistryRoot::CurrentUser, key, kPreviousInstallDirValue, record.installFolder);
    steps.WriteRegistryString(RegistryRoot::CurrentUser, key, kPreviousStartMenuValue,
                              StartMenuForNextInstallation(record.startMenuFolder, startMenuBase));
    steps.WriteRegistryString(RegistryRoot::CurrentUser, key, kPreviousDesktopIconValue,
                              ui.GetControlState(kDesktopIconCheck) != 0 ? "1" : "0");
  }

  AddStep(ui, -1, texts.install.msg6);
  steps.RunUserTasks();
  // Task.RegisterUninstall lists the program among the system's installed
  // programs, as the silent installation always does.
  if (record.config.registerUninstall != 0 && record.noUninstallFlag == 0 && !record.programLinkName.empty()) {
    steps.RegisterUninstall(record.config.guid, SilentUninstallEntry(record));
  }
  // uninstall.dat is written after the user tasks and registration, and is skipped entirely with
  // the no-uninstall flag.
  if (record.noUninstallFlag == 0) steps.WriteUninstallData();
  if (!record.scriptFile.empty()) {
    const std::string script = record.setupFolder + record.scriptFile;
    // The script runs only when its file is in the setup folder; a missing script is passed over
    // silently.
    if (steps.FileExists(script)) steps.RunSetupScript(script);
  }

  ui.HideControl(kProgressBar, 1);
  // This outcome now also counts the user tasks' failed copies, unlike the one used for the
  // step-list line.
  const InstallOutcome outcome = steps.Outcome();
  if (FilesNotWritten(outcome)) {
    (void)ui.ShowMessage(texts.requester.rq6Titel, texts.requester.rq6Msg, kCopyErrorFlags);
  }
  ui.SetControlText(kStatusText, OutcomeText(outcome, texts, texts.page05.ready));
  // RunProgCheck is shown and preset from record.startProgram only for an ".exe" program.
  if (IsExeProgram(record.config.progExe)) {
    ui.SetControlState(kRunProgCheck, record.startProgram != 0 ? 1 : 0);
    ui.HideControl(kRunProgCheck, 0);
  }
  ui.HideControl(kCancelButton, 1);
  ui.HideControl(kFinishButton, 0);
  return outcome;
}

// The steps run in a fixed order: impersonation ends before the after-setup program runs, and the
// setup folder is removed before any restart prompt or program start.
void RunEndSequence(const RunRecord& record, EndSteps& steps) {
  steps.EndImpersonation();
  steps.RunAfterSetupProgram();
  steps.RemoveSetupFolder(record.setupFolder);
  // After the restart prompt the program is not started, even when startProgram is set.
  if (record.rebootFlag != 0) {
    steps.PromptReboot();
    return;
  }
  // Only a program that this run installed is started: before the Install
  // command there is no installation folder, and the bare program name would
  // be looked for in the current folder instead.
  if (record.startProgram != 0 && !record.installFolder.empty()) {
    // The program path is built by plain appending, which relies on installFolder ending in a
    // backslash.
    const std::string program = record.installFolder + record.config.progExe;
    if (steps.FileExists(program)) steps.StartProgram(program, record.installFolder);
  }
}

}  // namespace qv
