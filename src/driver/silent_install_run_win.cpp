#include "driver/silent_install_run_win.h"

#include <memory>

#include "actions/user_tasks_win.h"
#include "driver/copy_failure_tally.h"
#include "driver/damage_message.h"
#include "driver/extraction_program_files.h"
#include "driver/silent_install_win.h"
#include "driver/startup_win.h"
#include "package/extraction.h"
#include "platform/admin_login_win.h"
#include "ui/copy_file_dialog_win.h"
#include "ui/login_window_win.h"
#include "ui/window_services_win.h"

namespace qv {

ExitCode RunSilentInstallation(Installer& installer) {
  RunRecord& record = installer.record;
  // No wizard window exists; the run's window services serve the dialogs of
  // the actions (replace question, login, association question).
  if (!installer.ui) installer.ui = std::make_unique<Win32WindowServices>(installer.instance);
  Win32WindowServices& ui = *installer.ui;
  // The run's one login session, so that a login made at start-up serves
  // here too and the end of the run ends its impersonation.
  WindowsLoginFallback login(ui, installer.texts, installer.session);
  CopyFileDialog copyDialog(ui, installer.texts, login);
  CopyFailureTally copies(copyDialog, CopyFailureTally::CopyErrors::kShowEach);
  copyDialog.ReportCopiesTo(copies);
  MessageDamageReporter damage(ui);
  InstallOutcome outcome;

  SilentInstallServices services;
  services.extractProgramFiles = [&] {
    // The run's one package, lent the hooks of this step only: they live here.
    installer.package.SetHooks(ExtractionHooks{&login, &damage, nullptr});
    (void)ExtractProgramFiles(installer.package, record, 0, nullptr);
    installer.package.SetHooks(ExtractionHooks());
    outcome = ProgramFilesOutcome(installer.package);
  };
  services.runUserTasks = [&] { RunUserTasks(record, installer.texts, ui, login, copies); };
  SilentInstall(record, installer.preferences, installer.texts, services);
  outcome.copiesFailed = copies.failed();
  return ExitCodeOfInstallation(outcome);
}

}  // namespace qv
