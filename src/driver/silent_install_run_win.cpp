#include "driver/silent_install_run_win.h"

#include <memory>

#include "actions/silent_install_win.h"
#include "actions/user_tasks_win.h"
#include "driver/startup_win.h"
#include "package/admin_login_win.h"
#include "package/extraction.h"
#include "package/extraction_program_files.h"
#include "ui/copy_file_dialog_win.h"
#include "ui/login_window_win.h"
#include "ui/window_services_win.h"

namespace qv {
namespace {

// A damaged or missing program-files package: the system's damaged-installation
// message, once per extraction.
class MessageDamageReporter final : public DamageReporter {
 public:
  explicit MessageDamageReporter(WindowServices& ui) : ui_(ui) {}
  void ReportDamagedInstallation() override {
    (void)ui_.ShowMessage(kDamagedInstallationTitle, kDamagedInstallationText, kDamagedInstallationFlags);
  }

 private:
  WindowServices& ui_;
};

}  // namespace

void RunSilentInstallation(Installer& installer) {
  RunRecord& record = installer.record;
  // No wizard window exists; the run's window services serve the dialogs of
  // the actions (replace question, login, association question).
  if (!installer.ui) installer.ui = std::make_unique<Win32WindowServices>(installer.instance);
  Win32WindowServices& ui = *installer.ui;
  AdministratorSession session(record.administratorLogin);
  WindowsLoginFallback login(ui, installer.texts, session);
  CopyFileDialog copyDialog(ui, installer.texts, login);
  MessageDamageReporter damage(ui);

  SilentInstallServices services;
  services.extractProgramFiles = [&] {
    // The run's one package, lent the hooks of this step only: they live here.
    installer.package.SetHooks(ExtractionHooks{&login, &damage, nullptr});
    (void)ExtractProgramFiles(installer.package, record, 0, nullptr);
    installer.package.SetHooks(ExtractionHooks());
  };
  services.runUserTasks = [&] {
    RunUserTasks(record, installer.preferences, installer.texts, ui, login, copyDialog);
  };
  SilentInstall(record, installer.preferences, installer.texts, services);
}

}  // namespace qv
