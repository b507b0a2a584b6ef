#pragma once
// The answers of an unattended run (driver/unattended_answers.h) as the ports
// that the actions ask: the administrator login that is never offered and the
// replace question that the file versions answer.
#include <string>

#include "platform/admin_login.h"
#include "setup/copy_file_ui.h"

namespace qv {

// Never offers the login: it says that the process holds the rights already,
// so that TryWithLogin gives up after the first try, and the file or folder
// that needed the rights counts as not written.
class DeclinedLoginFallback final : public LoginFallback {
 public:
  bool IsAdministrator() override;
  void AdministratorLogin() override {}
};

// Replaces an existing file only by one with a higher version number, and
// shows no copy error (the run's outcome counts it).
class UnattendedReplaceAnswer final : public CopyFileUi {
 public:
  explicit UnattendedReplaceAnswer(LoginFallback& login) : login_(login) {}
  bool AskReplaceFile(const std::string& source, const std::string& target) override;
  void ShowCopyError() override;
  // The copy after a replace reports its failure to `report` (the run's tally).
  void ReportCopiesTo(CopyFileUi& report) { report_ = &report; }

 private:
  LoginFallback& login_;
  CopyFileUi* report_ = this;
};

}  // namespace qv
