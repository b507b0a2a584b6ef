/*
 * Lets the user log on with an administrator account through window 5. AdministratorLogin builds
 * the window, focuses the user field, and handles each Login press by reading the user name and
 * the masked password and passing them to AdministratorSession::Logon. A success is logged and
 * ends the wait. A refusal is logged, shown in a message box and clears both fields for another
 * try. WindowsLoginFallback passes the LoginFallback calls on to these functions.
 */
#include "ui/login_window_win.h"

#include <windows.h>

#include "platform/admin_login_win.h"
#include "platform/run_log.h"
#include "setup/text_table.h"
#include "ui/window_services_win.h"

namespace qv {
namespace {

// Fonts are kept by number; the login button's font takes the button's number.
constexpr int kLoginButtonFont = kLoginButton;

bool BuildLoginWindow(Win32WindowServices& ui, const TextTable& texts) {
  // The window has no owner and is centred on the screen; it stays hidden until every control
  // exists.
  if (!ui.OpenNumberedWindow(kLoginWindow, 206, 177, 260, 135, " " + texts.loginAdmin.windowTitle,
                             kWindowCloseBox | kWindowCentreScreen | kWindowHidden, 0)) {
    return false;
  }
  const bool built = ui.AddLabel(kLoginUserLabel, 20, 27, 90, 15, texts.loginAdmin.userLabel, kLabelRight) &&
                     ui.AddTextField(kLoginUserField, 115, 25, 120, 20, "", 0) &&
                     ui.AddLabel(kLoginPasswordLabel, 20, 62, 90, 15, texts.loginAdmin.passwordLabel, kLabelRight) &&
                     ui.AddTextField(kLoginPasswordField, 115, 60, 120, 20, "", kTextMasked) &&
                     ui.AddButton(kLoginButton, 90, 104, 80, 22, texts.buttons.login) &&
                     ui.AddGroupFrame(kLoginFrame, 10, 10, 240, 85, "", kFrameFlat);
  if (!built) {
    ui.CloseNumberedWindow(kLoginWindow);
    return false;
  }
  // A font that cannot be loaded leaves the button in its default font and does not fail the
  // build.
  if (ui.LoadFont(kLoginButtonFont, "System", 10, true)) ui.SetControlFont(kLoginButton, kLoginButtonFont);
  return true;
}

// The password goes straight from the edit control into a buffer that is
// wiped after the logon; it never passes through a std::string.
SecretText ReadPassword(const Win32WindowServices& ui) {
  HWND field = ui.ControlHandle(kLoginPasswordField);
  // Without a password control the password is empty.
  if (!field) return SecretText();
  const int length = GetWindowTextLengthA(field);
  // The buffer is sized from the reported text length, and a negative length is treated as zero.
  SecretText password(static_cast<size_t>(length > 0 ? length : 0));
  if (length > 0) GetWindowTextA(field, password.Buffer(), static_cast<int>(password.Capacity()));
  return password;
}

}  // namespace

void AdministratorLogin(Win32WindowServices& ui, const TextTable& texts, AdministratorSession& session) {
  if (!BuildLoginWindow(ui, texts)) return;
  ui.ShowNumberedWindow(kLoginWindow, false);
  // Typing starts in the user field once the window shows.
  ui.FocusControl(kLoginUserField);
  for (;;) {
    const int event = ui.WaitEvent();
    if (event == kEventNone) break;  // the queue failed: nothing more can come
    if (event == kEventCloseRequest && ui.EventWindow() == kLoginWindow) break;
    if (event != kEventControl || ui.EventControl() != kLoginButton) continue;
    const std::string user = ui.GetControlText(kLoginUserField);
    SecretText password = ReadPassword(ui);
    // The user's name goes into the log; the password never does.
    if (session.Logon(user, password)) {
      LogStep("administrator login: logged on as " + user);
      break;
    }
    LogStep("administrator login: " + user + " refused");
    ui.ShowMessage(texts.requester.loginErrorTitle, texts.requester.loginErrorMessage, kMessageErrorIcon);
    // Both fields are emptied, so every retry starts with a fresh user name and password.
    ui.SetControlText(kLoginUserField, "");
    ui.SetControlText(kLoginPasswordField, "");
  }
  // Reached after a logon, a close request or a failed queue alike.
  ui.CloseNumberedWindow(kLoginWindow);
}

// The qv:: qualification calls the free function; an unqualified name here would find this member
// and call it again.
bool WindowsLoginFallback::IsAdministrator() { return qv::IsAdministrator(); }

// Qualified for the same reason: it reaches the free AdministratorLogin rather than this member.
void WindowsLoginFallback::AdministratorLogin() { qv::AdministratorLogin(ui_, texts_, session_); }

}  // namespace qv
