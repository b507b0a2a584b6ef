#include "platform/admin_login_win.h"

#include <utility>

namespace qv {
namespace {

// Standard required rights plus connect, create service, enumerate service
// and lock; deliberately not SC_MANAGER_ALL_ACCESS (F003F), which also asks
// for query-lock-status and modify-boot-config.
constexpr DWORD kAdministratorProbeAccess = 0xF000F;

struct ServiceHandleTraits {
  using Type = SC_HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { CloseServiceHandle(h); }
};

}  // namespace

bool IsAdministrator() {
  UniqueHandle<ServiceHandleTraits> manager(OpenSCManagerA(nullptr, nullptr, kAdministratorProbeAccess));
  return static_cast<bool>(manager);
}

SecretText::SecretText(size_t length) : data_(new char[length + 1]()), capacity_(length + 1) {}

SecretText::SecretText(SecretText&& other) noexcept
    : data_(std::move(other.data_)), capacity_(std::exchange(other.capacity_, 0)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    Wipe();
    data_ = std::move(other.data_);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void SecretText::Wipe() {
  if (data_) SecureZeroMemory(data_.get(), capacity_);
  data_.reset();
  capacity_ = 0;
}

UniqueKernelHandle ImpersonateUser(const std::string& user, const std::string& domain, SecretText& password) {
  const std::string logonDomain = domain.empty() ? "." : domain;
  HANDLE raw = nullptr;
  const BOOL loggedOn = LogonUserA(user.c_str(), logonDomain.c_str(), password.CStr(), LOGON32_LOGON_INTERACTIVE,
                                   LOGON32_PROVIDER_DEFAULT, &raw);
  password.Wipe();  // the logon call has used it
  UniqueKernelHandle token(loggedOn ? raw : nullptr);
  if (!token) return token;
  // A logon whose impersonation fails would let the caller believe it now
  // has the account's rights; it counts as a failed login.
  if (!ImpersonateLoggedOnUser(token.Get())) token.Reset();
  return token;
}

void EndImpersonation(UniqueKernelHandle token) {
  RevertToSelf();
  token.Reset();
}

bool AdministratorSession::Logon(const std::string& user, SecretText& password) {
  UniqueKernelHandle token = logon_(user, ".", password);
  password.Wipe();  // whatever the logon function did with it
  if (!token) return false;
  token_ = std::move(token);
  mark_ = 1;
  return true;
}

void AdministratorSession::EndImpersonation() {
  if (token_) qv::EndImpersonation(std::move(token_));
}

}  // namespace qv
