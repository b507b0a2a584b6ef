#pragma once
// The way through for an installer that lacks the rights it needs: when a
// folder or file cannot be created or copied, the operation asks whether the
// user is an administrator; if not, it shows the administrator login once and
// tries again. Extraction, the setup-folder creation and the file copies of
// user tasks all take this object, so the Windows login (admin_login_win.h and
// ui/login_window_win.h) stays out of their portable code and tests can count
// the calls.
namespace qv {

class LoginFallback {
 public:
  virtual ~LoginFallback() = default;
  // True when the process already holds administrator rights (then no login
  // is offered).
  virtual bool IsAdministrator() = 0;
  // Shows the login window and, on success, impersonates the account on the
  // calling thread. The caller learns the outcome by trying again.
  virtual void AdministratorLogin() = 0;
};

// The usual pattern: try, and when that fails for a non-administrator, offer
// the login once and try again. `attempt` returns true on success.
template <typename Attempt>
bool TryWithLogin(LoginFallback& login, Attempt attempt) {
  if (attempt()) return true;
  if (login.IsAdministrator()) return false;
  login.AdministratorLogin();
  return attempt();
}

}  // namespace qv
