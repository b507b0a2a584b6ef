// The install steps on the running system.
#include "driver/install_steps_win.h"

#include <windows.h>

#include <cstdint>
#include <memory>

#include "actions/setup_script.h"
#include "actions/start_menu_entries.h"
#include "actions/uninstall_data.h"
#include "actions/user_tasks_win.h"
#include "driver/earlier_installation_win.h"
#include "driver/extraction_program_files.h"
#include "driver/files_in_use_win.h"
#include "driver/install_sequences.h"
#include "driver/startup_win.h"
#include "platform/dll_loading_win.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/run_log.h"
#include "platform/setup_folder_win.h"
#include "setup/apply_settings.h"
#include "setup/install_folder_check.h"
#include "setup/uninstall_dat_keys.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window.h"

namespace qv {

namespace {

constexpr int32_t kProgramsFolder = 2;

// Saturates instead of wrapping: 5 stays 5, but anything above INT64_MAX, such as 2^64-1, becomes
// INT64_MAX rather than a negative position.
int64_t Clamped(uint64_t value) { return value > INT64_MAX ? INT64_MAX : static_cast<int64_t>(value); }

// ProgressBar of the install page: the maximum is the package's total size,
// the value the bytes handled so far.
class WizardProgressBar final : public ProgressDisplay {
 public:
  // Lives only on the stack of one wizard extraction, so it never outlives that call.
  explicit WizardProgressBar(WindowServices& ui) : ui_(ui) {}
  void SetProgressMaximum(uint64_t maximum) override { ui_.SetProgressMaximum(kProgressBar, Clamped(maximum)); }
  void SetProgressPosition(uint64_t position) override { ui_.SetControlState(kProgressBar, Clamped(position)); }

 private:
  WindowServices& ui_;
};

// Creates the window services on first use and keeps them in the installer, so every later caller
// shares the same instance.
Win32WindowServices& WindowServicesOf(Installer& installer) {
  if (!installer.ui) installer.ui = std::make_unique<Win32WindowServices>(installer.instance);
  return *installer.ui;
}

}  // namespace

// Empties the event queue so the wizard repaints during the copy. Other events are dropped. A
// Cancel click on the wizard window is recorded only after ListenForCancel, which
// BeginInstallation calls only when a failure would be put back.
void WindowsInstallSteps::EventPumpOf::DrainEvents() {
  for (int event = ui_.PollEvent(); event != kEventNone; event = ui_.PollEvent()) {
    if (listen_ && event == kEventControl && ui_.EventWindow() == kWizardWindow &&
        ui_.EventControl() == kCancelButton) {
      cancelled_ = true;
    }
  }
}

// The login fallback and the copy-file UI are chosen per run. An unattended run gets the declining
// login and the unattended replace, and any other run gets the Windows login and the copy dialog.
// The wizard gathers copy errors for one message at the end, which RunInstallCommand shows; silent
// runs show each error.
WindowsInstallSteps::WindowsInstallSteps(Installer& installer, InstallDisplay display)
    : installer_(installer),
      ui_(WindowServicesOf(installer)),
      display_(display),
      // The run's one login session, so that a login made at start-up serves
      // here too and the end of the run ends its impersonation.
      windowsLogin_(ui_, installer.texts, installer.session),
      login_(installer.record.unattended != 0 ? static_cast<LoginFallback&>(declinedLogin_)
                                              : static_cast<LoginFallback&>(windowsLogin_)),
      copyDialog_(ui_, installer.texts, login_),
      unattendedReplace_(login_),
      copies_(installer.record.unattended != 0 ? static_cast<CopyFileUi&>(unattendedReplace_)
                                               : static_cast<CopyFileUi&>(copyDialog_),
              display == InstallDisplay::kWizard ? CopyFailureTally::CopyErrors::kGatherForEnd
                                                 : CopyFailureTally::CopyErrors::kShowEach),
      damage_(ui_),
      pump_(ui_) {
  // Both copy UIs report to the one tally, so whichever was chosen feeds copies_.failed(), which
  // Outcome reads.
  copyDialog_.ReportCopiesTo(copies_);
  unattendedReplace_.ReportCopiesTo(copies_);
}

void WindowsInstallSteps::ApplySettings() { qv::ApplySettings(installer_.record, WindowsSystemFolders()); }

std::string WindowsInstallSteps::ProgramsFolder() { return SpecialFolder(kProgramsFolder); }

// The variable is set on this process, so programs it starts afterwards inherit it. A failure here
// is ignored.
void WindowsInstallSteps::SetInstallDirVariable(const std::string& installFolder) {
  (void)SetEnvironmentVariableA("InstallDir", installFolder.c_str());
}

std::string WindowsInstallSteps::InstallFolderProblem(const std::string& folder) {
  return qv::InstallFolderProblem(folder, WindowsSystemFolders());
}

// The wizard adds the progress bar and the event pump, so the window stays live and Cancel can be
// heard. A silent run gets neither, and settling files in use gets no window.
void WindowsInstallSteps::ExtractProgramFiles() {
  const bool wizard = display_ == InstallDisplay::kWizard;
  // Files that running programs hold are settled before the first write.
  const auto settle = [&](const std::vector<std::string>& replaced) {
    SettleFilesInUse(replaced, installer_.record, wizard ? &ui_ : nullptr, installer_.texts);
  };
  if (wizard) {
    WizardProgressBar bar(ui_);
    (void)qv::ExtractProgramFiles(installer_.package, installer_.record,
                                  ExtractionHooks{&login_, &damage_, &pump_, nullptr}, true, &bar, settle);
  } else {
    (void)qv::ExtractProgramFiles(installer_.package, installer_.record,
                                  ExtractionHooks{&login_, &damage_, nullptr, nullptr}, false, nullptr, settle);
  }
  // The extraction's return value is not used. Its outcome is read back from the package and kept
  // for Outcome.
  extraction_ = ProgramFilesOutcome(installer_.package);
  // Records the package's full total size, whatever the outcome.
  installer_.record.programFilesBytes = installer_.package.totalSize();
}

void WindowsInstallSteps::CopyUpdaterLanguage() { qv::CopyUpdaterLanguage(installer_.record); }

std::string WindowsInstallSteps::CreateDesktopLink() { return qv::CreateDesktopLink(installer_.record); }

void WindowsInstallSteps::CreateStartMenuEntries() { qv::CreateStartMenuEntries(installer_.record, installer_.texts); }

void WindowsInstallSteps::WriteRegistryString(RegistryRoot root, const std::string& keyPath,
                                              const std::string& valueName, const std::string& text) {
  (void)qv::WriteRegistryString(root, keyPath, valueName, text);
}

void WindowsInstallSteps::RunUserTasks() {
  qv::RunUserTasks(installer_.record, installer_.texts, ui_, login_, copies_);
}

void WindowsInstallSteps::RegisterUninstall(const std::string& guid, const UninstallEntry& entry) {
  (void)qv::RegisterUninstall(guid, entry);
}

void WindowsInstallSteps::WriteUninstallData() {
  qv::WriteUninstallData(installer_.preferences, installer_.record, installer_.texts);
}

void WindowsInstallSteps::CarryForwardEarlierInstallation() { qv::CarryForwardEarlierInstallation(installer_); }

void WindowsInstallSteps::RemoveDroppedFiles() { qv::RemoveDroppedFiles(installer_); }

void WindowsInstallSteps::RunSetupScript(const std::string& path) {
  (void)qv::RunSetupScript(path, ScriptValuesOf(installer_.record));
}

bool WindowsInstallSteps::FileExists(const std::string& path) { return qv::FileExists(path); }

// Rebuilt on each call, so copy failures from user tasks that ran after the extraction show up in
// later outcomes.
InstallOutcome WindowsInstallSteps::Outcome() {
  InstallOutcome outcome = extraction_;
  outcome.copiesFailed = copies_.failed();
  return outcome;
}

bool WindowsInstallSteps::BeginInstallation() {
  const RunRecord& record = installer_.record;
  // Whatever a killed run left in the folder is settled before the new journal starts.
  const std::string recovered = RecoverInterruptedInstallation(record.installFolder);
  if (!recovered.empty()) LogStep(recovered);
  // An earlier installation counts only when its uninstall.dat lies in the same folder.
  const bool earlier = qv::FileExists(record.installFolder + kUninstallDatFileName);
  if (RollbackApplies(record.config.rollback, earlier) &&
      journal_.Begin(record.installFolder, InstallJournal::Mode::kRollback)) {
    LogStep(std::string("rollback: a failure from here on is put back (Settings.Rollback = ") +
            std::to_string(record.config.rollback) + (earlier ? ", over an earlier installation)" : ")"));
    if (display_ == InstallDisplay::kWizard) pump_.ListenForCancel();
    return true;
  }
  // Without rollback the kept-aside folder still serves a held file.
  (void)journal_.Begin(record.installFolder, InstallJournal::Mode::kHeldFilesOnly);
  return false;
}

// Commit drops the kept copies. Undo puts everything back and logs what it restored.
void WindowsInstallSteps::EndInstallation(bool undo) {
  if (!undo) {
    journal_.Commit();
    return;
  }
  const RollbackSummary summary = journal_.Undo();
  LogStep("rollback done: " + DescribeRollback(summary));
}

void WindowsInstallSteps::EndImpersonation() { installer_.session.EndImpersonation(); }

// kProgramWait makes the installer wait for the after-setup program, unlike StartProgram below,
// which passes 0.
void WindowsInstallSteps::RunAfterSetupProgram(const std::string& program, const std::string& parameters,
                                               const std::string& workingFolder) {
  (void)qv::StartProgram(program, parameters, workingFolder, kProgramWait);
}

void WindowsInstallSteps::RemoveSetupFolder(const std::string& folder) { qv::RemoveSetupFolder(folder); }

// The answer is only logged. A value of -1 means the question could not be asked.
void WindowsInstallSteps::PromptReboot() {
  const int answer = PromptSystemRestart();
  LogStep("restart question: answer " + std::to_string(answer));
}

void WindowsInstallSteps::StartProgram(const std::string& program, const std::string& workingFolder) {
  (void)qv::StartProgram(program, std::string(), workingFolder, 0);
}

// Looks up SetupPromptReboot in setupapi.dll at run time. It returns -1 when the library or the
// function is missing, otherwise the function's own answer.
int PromptSystemRestart() {
  using PromptFunction = INT(WINAPI*)(HANDLE fileQueue, HWND owner, BOOL scanOnly);
  const UniqueModule library = LoadSystemLibrary("setupapi.dll");
  if (!library) return -1;
  const auto prompt =
      reinterpret_cast<PromptFunction>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "SetupPromptReboot")));
  if (prompt == nullptr) return -1;
  // No file queue and no owner window are passed, and scanOnly is FALSE, so the user is actually
  // asked rather than only checked for a pending restart.
  return prompt(nullptr, nullptr, FALSE);
}

}  // namespace qv
