#include "driver/page_flow_win.h"

#include "driver/companion_programs.h"
#include "driver/install_sequences.h"
#include "driver/install_steps_win.h"
#include "driver/page_flow.h"
#include "driver/startup_win.h"
#include "platform/admin_login_win.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/install_journal.h"
#include "platform/process.h"
#include "platform/run_log.h"
#include "platform/setup_folder_win.h"
#include "setup/apply_settings.h"
#include "ui/start_menu_browser.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window_win.h"

namespace qv {

namespace {

constexpr int32_t kUserProgramsFolder = 2;
constexpr char kUrlHandlerProgram[] = "RunDll32.exe";
constexpr char kUrlHandlerArguments[] = "Url.dll,FileProtocolHandler ";

class WindowsWizardHost final : public WizardHost {
 public:
  WindowsWizardHost(Installer& installer, Win32WindowServices& ui, WizardColourRegistry& colours, InstallSteps& steps)
      : installer_(installer), ui_(ui), colours_(colours), steps_(steps) {}

  void InstallWindowCallback() override { ui_.SetWindowCallback(&WizardCallback, &colours_); }
  bool FileExists(const std::string& path) override { return qv::FileExists(path); }
  void LoadDocument(int pane, const std::string& path) override { qv::LoadDocument(ui_, pane, path); }
  void ApplySettings() override {
    qv::ApplySettings(installer_.record, WindowsSystemFolders());
    // A killed installation into the folder this one offers is finished or
    // undone before the user decides anything, so that Cancel leaves the
    // earlier version as it was.
    const std::string recovered = RecoverInterruptedInstallation(installer_.record.defaultInstallDir);
    if (!recovered.empty()) LogStep(recovered);
  }
  std::string UserProgramsFolder() override { return SpecialFolder(kUserProgramsFolder); }
  void DrawSeparatorLine() override { qv::DrawSeparatorLine(ui_); }
  void StartWhileSetupProgram() override { whileSetupProgram_ = qv::StartWhileSetupProgram(installer_.record); }
  void StopWhileSetupProgram() override { qv::StopWhileSetupProgram(whileSetupProgram_); }
  void StopWhileSetupProgramAtClose() override {
    qv::StopWhileSetupProgramAtClose(installer_.record, whileSetupProgram_);
  }
  void RemoveSetupFolder() override { qv::RemoveSetupFolder(installer_.record.setupFolder); }
  // The link's text goes to the system's URL handler unexamined; nothing is
  // reported when it fails.
  void OpenHomepage(const std::string& link) override {
    (void)StartProgram(kUrlHandlerProgram, kUrlHandlerArguments + link, std::string(), 0);
  }
  std::string BrowseStartMenuFolder() override { return qv::BrowseStartMenuFolder(ui_, installer_.texts); }
  void Install(const std::string& startMenuBase) override {
    outcome_ = RunInstallCommand(ui_, installer_.record, installer_.texts, steps_, startMenuBase);
    installed_ = true;
  }

  bool InstallCancelled() const override { return outcome_.cancelled; }

  // Whether the Install command has run, and what it achieved.
  bool installed() const { return installed_; }
  const InstallOutcome& outcome() const { return outcome_; }

 private:
  Installer& installer_;
  Win32WindowServices& ui_;
  WizardColourRegistry& colours_;
  InstallSteps& steps_;
  bool installed_ = false;
  InstallOutcome outcome_;
  // The while-setup program, from the wizard's start; let go (not stopped)
  // when the wizard ends without stopping it.
  StartedProgram whileSetupProgram_;
};

// The callback's context lives in this scope; it is taken out of the window
// services again before the scope ends.
class WindowCallbackScope {
 public:
  explicit WindowCallbackScope(Win32WindowServices& ui) : ui_(ui) {}
  ~WindowCallbackScope() { ui_.SetWindowCallback(nullptr, nullptr); }
  WindowCallbackScope(const WindowCallbackScope&) = delete;
  WindowCallbackScope& operator=(const WindowCallbackScope&) = delete;

 private:
  Win32WindowServices& ui_;
};

}  // namespace

ExitCode RunWizardAndEndSequence(Installer& installer) {
  RunRecord& record = installer.record;
  // One set of steps for the Install command and the end sequence: a login
  // made at start-up or during the installation is ended by the end sequence.
  WindowsInstallSteps steps(installer, InstallDisplay::kWizard);
  Win32WindowServices& ui = *installer.ui;
  // The start-up's header icon becomes image 1 of the window services.
  if (installer.headerImage) (void)ui.SetImageFromIcon(kHeaderImage, std::move(installer.headerImage));

  WizardColourRegistry colours(ui);
  if (!BuildWizardWindow(ui, installer.texts, WizardTitle(record.config.titel, record.config.version), colours)) {
    // No wizard and no installation; the end sequence starts at the
    // impersonation step.
    RunEndSequence(record, false, steps);
    return ExitCode::kWizardUnavailable;
  }
  // Cancel and a close request before the Install command leave nothing
  // installed; Cancel cannot come after it (its button is gone by then).
  ExitCode exitCode = ExitCode::kWizardCancelled;
  bool cancelled = false;
  {
    WindowCallbackScope callbackScope(ui);
    WindowsWizardHost host(installer, ui, colours, steps);
    WizardFlow flow;
    PrepareWizard(ui, record, installer.texts, host, flow);
    RunWizardLoop(ui, record, installer.texts, host, flow);
    exitCode = ExitCodeOfWizard(host.installed(), flow.cancelled, host.outcome());
    cancelled = flow.cancelled;
  }
  RunEndSequence(record, cancelled, steps);
  return exitCode;
}

}  // namespace qv
