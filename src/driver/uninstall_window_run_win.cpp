#include "driver/uninstall_window_run_win.h"

#include <windows.h>

#include "base/path.h"
#include "platform/admin_login_win.h"
#include "platform/process.h"
#include "platform/removal.h"
#include "setup/text_table.h"
#include "setup/uninstall_dat_keys.h"
#include "ui/login_window_win.h"
#include "ui/window_services_win.h"

namespace qv {
namespace {

// The login window takes its texts from a text table; the uninstaller has
// only those that the installer wrote into uninstall.dat.
TextTable LoginTexts(const UninstallTexts& t) {
  TextTable table;
  table.loginAdmin.windowTitle = t.logon;
  table.loginAdmin.userLabel = t.user;
  table.loginAdmin.passwordLabel = t.password;
  table.buttons.login = t.login;
  table.requester.loginErrorTitle = t.rqTitel;
  table.requester.loginErrorMessage = t.rqMsg;
  return table;
}

// The installation was made under an administrator login, or this account
// may not delete the uninstaller's own data: the removal needs rights that
// the user lacks, unless the process holds them already.
bool NeedsLogin(const UninstallData& data, const std::string& installFolder) {
  const bool needsRights = data.loginAdmin || !MayDelete(installFolder + kUninstallDatFileName);
  return needsRights && !IsAdministrator();
}

}  // namespace

UninstallWindowTexts UninstallWindowTextsOf(const UninstallData& data) {
  const UninstallTexts& t = data.texts;
  UninstallWindowTexts texts;
  texts.titel = t.titel;
  texts.uninstInfo = t.uninstInfo;
  texts.programName = data.progLink;
  texts.msg = t.msg;
  texts.delAll = t.delAll;
  texts.mutex = t.mutex;
  texts.status = t.status;
  texts.error = t.error;
  texts.ok = t.ok;
  texts.cancel = t.cancel;
  texts.ready = t.ready;
  return texts;
}

UninstallExitCode RunUninstallWindowRemoval(const UninstallData& data, const std::string& installFolder,
                                            const RemoveInstallationFunction& remove) {
  Win32WindowServices ui(GetModuleHandleA(nullptr));
  if (!ui.IsReady()) return UninstallExitCode::kCancelled;
  uint8_t loginMark = 0;
  AdministratorSession session(loginMark);
  const TextTable loginTexts = LoginTexts(data.texts);
  const std::string program = FileNamePart(data.progExe);
  UninstallExitCode code = UninstallExitCode::kRemoved;

  UninstallWindowActions actions;
  actions.programRunning = [&] { return !program.empty() && ProcessRunning(program); };
  actions.beforeRemoval = [&] {
    // Everything after a successful login runs under that account (the
    // thread impersonates it); a closed login window leaves the rights as
    // they were, and the removal does what it can.
    if (NeedsLogin(data, installFolder)) AdministratorLogin(ui, loginTexts, session);
  };
  actions.remove = [&](bool deleteAll, const UninstallProgress& progress) {
    code = remove(deleteAll, progress);
    return code == UninstallExitCode::kRemoved;
  };
  const UninstallWindowOutcome outcome = RunUninstallWindow(ui, UninstallWindowTextsOf(data), actions);
  session.EndImpersonation();
  switch (outcome) {
    case UninstallWindowOutcome::Removed: return code;
    case UninstallWindowOutcome::ProgramRunning: return UninstallExitCode::kProgramRunning;
    case UninstallWindowOutcome::Cancelled:
    case UninstallWindowOutcome::NoWindow: break;
  }
  return UninstallExitCode::kCancelled;
}

}  // namespace qv
