#pragma once
// The administrator login window (window 5): user name, masked password and
// a Login button; closing the window gives up. On a successful logon the
// installer's thread impersonates the account (AdministratorSession).
#include "platform/admin_login.h"

namespace qv {

class AdministratorSession;
class Win32WindowServices;
struct TextTable;

constexpr int kLoginWindow = 5;
constexpr int kLoginUserLabel = 61;
constexpr int kLoginUserField = 62;
constexpr int kLoginPasswordLabel = 63;
constexpr int kLoginPasswordField = 64;
constexpr int kLoginButton = 65;
constexpr int kLoginFrame = 66;

// Shows the login window and waits until a logon succeeds or the window is
// closed. A failed logon shows Requester.RQ7_Titel / RQ7_Msg, empties both
// fields and waits again. Callers learn the outcome by retrying.
void AdministratorLogin(Win32WindowServices& ui, const TextTable& texts, AdministratorSession& session);

// The fallback the driver hands to extraction, the setup-folder creation and
// the file copies of user tasks.
class WindowsLoginFallback final : public LoginFallback {
 public:
  WindowsLoginFallback(Win32WindowServices& ui, const TextTable& texts, AdministratorSession& session)
      : ui_(ui), texts_(texts), session_(session) {}
  bool IsAdministrator() override;
  void AdministratorLogin() override;

 private:
  Win32WindowServices& ui_;
  const TextTable& texts_;
  AdministratorSession& session_;
};

}  // namespace qv
