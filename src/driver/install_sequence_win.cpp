// The Install command's steps on the running system.
#include "driver/install_sequence_win.h"

#include <windows.h>

#include <cstdint>

#include "actions/setup_script.h"
#include "actions/start_menu_entries.h"
#include "actions/uninstall_data.h"
#include "actions/user_tasks_win.h"
#include "driver/copy_failure_tally.h"
#include "driver/damage_message.h"
#include "driver/extraction_program_files.h"
#include "package/extraction.h"
#include "platform/admin_login_win.h"
#include "platform/file.h"
#include "setup/run_record.h"
#include "ui/copy_file_dialog_win.h"
#include "ui/login_window_win.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window.h"

namespace qv {

namespace {

// The window services take signed values, so sizes above INT64_MAX are capped; for example, 2^63
// becomes 2^63 - 1.
int64_t Clamped(uint64_t value) { return value > INT64_MAX ? INT64_MAX : static_cast<int64_t>(value); }

// ProgressBar of the install page: the maximum is the package's total size,
// the value the bytes handled so far.
class WizardProgressBar final : public ProgressDisplay {
 public:
  explicit WizardProgressBar(WindowServices& ui) : ui_(ui) {}
  void SetProgressMaximum(uint64_t maximum) override { ui_.SetProgressMaximum(kProgressBar, Clamped(maximum)); }
  void SetProgressPosition(uint64_t position) override { ui_.SetControlState(kProgressBar, Clamped(position)); }

 private:
  WindowServices& ui_;
};

// Takes the window events during the extraction, so that the window repaints.
class WizardEventPump final : public EventPump {
 public:
  explicit WizardEventPump(WindowServices& ui) : ui_(ui) {}
  void DrainEvents() override { qv::DrainEvents(ui_); }

 private:
  WindowServices& ui_;
};

// Forwards each step to the qv function of the same name with the run's record, texts, window,
// login and copy tally. It caches the last extraction's outcome for Outcome.
class WindowsInstallSteps final : public InstallSteps {
 public:
  WindowsInstallSteps(RunRecord& record, PreferenceFile& ini, const TextTable& texts, Win32WindowServices& ui,
                      Package& package, LoginFallback& login, CopyFailureTally& copyUi)
      : record_(record), ini_(ini), texts_(texts), ui_(ui), package_(package), login_(login), copyUi_(copyUi) {}

  void SetInstallDirVariable(const std::string& installFolder) override {
    (void)SetEnvironmentVariableA("InstallDir", installFolder.c_str());
  }
  void ExtractProgramFiles() override {
    // The bar only wraps the window services and lives for this one extraction.
    WizardProgressBar bar(ui_);
    (void)qv::ExtractProgramFiles(package_, record_, 1, &bar);
    // Captured right after the extraction, so later steps cannot change the program-files part of
    // Outcome.
    extraction_ = ProgramFilesOutcome(package_);
  }
  void CopyUpdaterLanguage() override { qv::CopyUpdaterLanguage(record_); }
  std::string CreateDesktopLink() override { return qv::CreateDesktopLink(record_); }
  void CreateStartMenuEntries() override { qv::CreateStartMenuEntries(record_, texts_); }
  void WriteRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                           const std::string& text) override {
    (void)qv::WriteRegistryString(root, keyPath, valueName, text);
  }
  void RunUserTasks() override { qv::RunUserTasks(record_, texts_, ui_, login_, copyUi_); }
  void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) override {
    (void)qv::RegisterUninstall(guid, entry);
  }
  void WriteUninstallData() override { qv::WriteUninstallData(ini_, record_, texts_); }
  void RunSetupScript(const std::string& path) override {
    const ScriptValues values{record_.installFolder, record_.setupFolder, record_.startMenuFolder,
                              record_.config.guid};
    (void)qv::RunSetupScript(path, values);
  }
  bool FileExists(const std::string& path) override { return qv::FileExists(path); }
  // The tally's count is read at call time, so a call before RunUserTasks reports the extraction
  // alone.
  InstallOutcome Outcome() override {
    InstallOutcome outcome = extraction_;
    outcome.copiesFailed = copyUi_.failed();
    return outcome;
  }

 private:
  RunRecord& record_;
  PreferenceFile& ini_;
  const TextTable& texts_;
  Win32WindowServices& ui_;
  Package& package_;
  LoginFallback& login_;
  CopyFailureTally& copyUi_;
  InstallOutcome extraction_;
};

}  // namespace

// The members are built in declaration order: login, then copyDialog using login, copies using
// copyDialog, and steps using package, login and copies. Reordering the declarations would hand
// out references to objects not yet built.
struct WizardInstallation::Parts {
  Parts(RunRecord& record, PreferenceFile& ini, const TextTable& texts, Win32WindowServices& ui, Package& run,
        AdministratorSession& session)
      : login(ui, texts, session),
        copyDialog(ui, texts, login),
        copies(copyDialog, CopyFailureTally::CopyErrors::kGatherForEnd),
        damage(ui),
        pump(ui),
        package(run),
        steps(record, ini, texts, ui, package, login, copies) {
    // The dialog learns its tally only after both exist, and the package's hooks point at login,
    // damage and pump inside this object.
    copyDialog.ReportCopiesTo(copies);
    package.SetHooks(ExtractionHooks{&login, &damage, &pump});
  }
  // The hooks die with this object.
  ~Parts() { package.SetHooks(ExtractionHooks()); }
  // Not copyable, because the package's hooks hold the addresses of this object's members.
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  WindowsLoginFallback login;
  CopyFileDialog copyDialog;
  CopyFailureTally copies;  // the copy errors of the run, shown once at its end
  MessageDamageReporter damage;
  WizardEventPump pump;
  Package& package;
  WindowsInstallSteps steps;
};

// Parts is held on the heap, so the addresses the package's hooks keep do not depend on where the
// WizardInstallation itself lives.
WizardInstallation::WizardInstallation(RunRecord& record, PreferenceFile& ini, const TextTable& texts,
                                       Win32WindowServices& ui, Package& package, AdministratorSession& session)
    : parts_(std::make_unique<Parts>(record, ini, texts, ui, package, session)),
      record_(record),
      texts_(texts),
      ui_(ui) {}

// The destructor is defined here, where Parts is complete, as std::unique_ptr needs; destroying
// Parts clears the package's hooks.
WizardInstallation::~WizardInstallation() = default;

void WizardInstallation::Install(const std::string& startMenuBase) {
  outcome_ = RunInstallCommand(ui_, record_, texts_, parts_->steps, startMenuBase);
  // installed_ is set only after RunInstallCommand has returned.
  installed_ = true;
}

}  // namespace qv
