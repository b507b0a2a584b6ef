#pragma once
// The administrator check, the logon and the impersonation behind the login
// window (ui/login_window_win.h). Impersonation applies to the calling
// thread, the installer's only one, until EndImpersonation.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/admin_login.h"
#include "platform/unique_handle_win.h"

namespace qv {

// True when the local service control manager opens with the access mask
// F000F hex (the standard required rights plus connect, create service,
// enumerate service and lock).
bool IsAdministrator();

// A password, held in one buffer of its own that is wiped with
// SecureZeroMemory as soon as it is no longer needed (and at the latest when
// the object dies). Never copied into a std::string, never logged.
class SecretText {
 public:
  SecretText() = default;
  // Room for `length` characters and the terminating zero, all zero.
  explicit SecretText(size_t length);
  ~SecretText() { Wipe(); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;

  char* Buffer() { return data_.get(); }
  size_t Capacity() const { return capacity_; }  // terminating zero included
  // The text, "" when wiped or empty.
  const char* CStr() const { return data_ ? data_.get() : ""; }
  bool Empty() const { return !data_ || data_[0] == '\0'; }
  // Zeroes the whole buffer and releases it.
  void Wipe();

 private:
  std::unique_ptr<char[]> data_;
  size_t capacity_ = 0;
};

// Logs the user on (interactive logon; an empty domain means "." , the local
// machine's accounts) and impersonates the account on the calling thread.
// The password is wiped right after the logon call. The token, or an empty
// handle when the logon or the impersonation failed.
UniqueKernelHandle ImpersonateUser(const std::string& user, const std::string& domain, SecretText& password);

// Ends the thread's impersonation and closes the token.
void EndImpersonation(UniqueKernelHandle token);

// The login state of the run: the kept token and the administrator-login
// mark that uninstall.dat records (LoginAdmin). The mark lives in the run
// record; the session writes it.
class AdministratorSession {
 public:
  // The logon with impersonation; ImpersonateUser unless a test supplies its own.
  using LogonFunction = UniqueKernelHandle (*)(const std::string& user, const std::string& domain,
                                               SecretText& password);
  explicit AdministratorSession(uint8_t& administratorLoginMark, LogonFunction logon = &ImpersonateUser)
      : mark_(administratorLoginMark), logon_(logon) {}
  ~AdministratorSession() = default;  // the token closes; call EndImpersonation to revert first
  AdministratorSession(const AdministratorSession&) = delete;
  AdministratorSession& operator=(const AdministratorSession&) = delete;

  // One login attempt with the entered credentials (domain "."). On success
  // the new token replaces (and closes) any kept one and the mark becomes 1.
  // A failed attempt keeps an earlier successful login as it is, so that
  // its impersonation is still ended at the end of the run.
  bool Logon(const std::string& user, SecretText& password);
  bool HasToken() const { return static_cast<bool>(token_); }
  HANDLE Token() const { return token_.Get(); }
  // The end sequence: ends the impersonation when a login is kept.
  void EndImpersonation();

 private:
  uint8_t& mark_;
  LogonFunction logon_;
  UniqueKernelHandle token_;
};

}  // namespace qv
