#pragma once
// The install command's and the end sequence's steps on the running system,
// with the run's own objects: the program-files package, the administrator
// login, the copy-file dialog and the window services.
#include <memory>
#include <string>

#include "driver/install_sequence.h"

namespace qv {

class AdministratorSession;
class Package;
class PreferenceFile;
class Win32WindowServices;
struct RunRecord;
struct TextTable;

// The Install command of the wizard: lends the run's package its hooks for the
// program files (login fallback, damaged-installation message, event drains)
// while it lives, owns the copy-file dialog, and the steps that
// RunInstallCommand calls.
class WizardInstallation {
 public:
  WizardInstallation(RunRecord& record, PreferenceFile& ini, const TextTable& texts, Win32WindowServices& ui,
                     Package& package, AdministratorSession& session);
  ~WizardInstallation();
  WizardInstallation(const WizardInstallation&) = delete;
  WizardInstallation& operator=(const WizardInstallation&) = delete;

  void Install(const std::string& startMenuBase);
  // Whether the Install command has run, and what it achieved.
  bool installed() const { return installed_; }
  const InstallOutcome& outcome() const { return outcome_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  RunRecord& record_;
  const TextTable& texts_;
  Win32WindowServices& ui_;
  bool installed_ = false;
  InstallOutcome outcome_;
};

class WindowsEndSteps final : public EndSteps {
 public:
  // `session` may be null: no login could have happened.
  WindowsEndSteps(const RunRecord& record, AdministratorSession* session) : record_(record), session_(session) {}

  void EndImpersonation() override;
  void RunAfterSetupProgram() override;
  void RemoveSetupFolder(const std::string& folder) override;
  void PromptReboot() override;
  bool FileExists(const std::string& path) override;
  void StartProgram(const std::string& program, const std::string& workingFolder) override;

 private:
  const RunRecord& record_;
  AdministratorSession* session_;
};

}  // namespace qv
