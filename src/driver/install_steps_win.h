#pragma once
// The install steps on the running system, with the run's own objects: the
// program-files package, the administrator login, the copy-file dialog and
// the window services. One object serves a whole run: the wizard's Install
// command and its end sequence, or the silent installation.
#include <string>

#include "driver/copy_failure_tally.h"
#include "driver/damage_message.h"
#include "driver/install_steps.h"
#include "driver/unattended_answers_win.h"
#include "package/extraction.h"
#include "platform/install_journal.h"
#include "ui/copy_file_dialog_win.h"
#include "ui/login_window_win.h"

namespace qv {

struct Installer;
class Win32WindowServices;

// How the installation shows itself.
enum class InstallDisplay {
  // The wizard's install page: the progress bar moves during the extraction,
  // window events are taken meanwhile, and copy errors are gathered for one
  // message at the end.
  kWizard,
  // The silent installation: no progress display; a copy error is shown as
  // each copy reports it, and the exit code tells a deployment tool.
  kSilent,
};

class WindowsInstallSteps : public InstallSteps {
 public:
  // Makes the run's window services when there are none yet: the dialogs of
  // the actions (replace question, login, association question) need them.
  WindowsInstallSteps(Installer& installer, InstallDisplay display);
  WindowsInstallSteps(const WindowsInstallSteps&) = delete;
  WindowsInstallSteps& operator=(const WindowsInstallSteps&) = delete;

  void ApplySettings() override;
  std::string ProgramsFolder() override;
  void SetInstallDirVariable(const std::string& installFolder) override;
  std::string InstallFolderProblem(const std::string& folder) override;
  void ExtractProgramFiles() override;
  void CopyUpdaterLanguage() override;
  std::string CreateDesktopLink() override;
  void CreateStartMenuEntries() override;
  void WriteRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                           const std::string& text) override;
  void RunUserTasks() override;
  void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) override;
  void WriteUninstallData() override;
  void CarryForwardEarlierInstallation() override;
  void RemoveDroppedFiles() override;
  void RunSetupScript(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  InstallOutcome Outcome() override;
  bool BeginInstallation() override;
  bool CancelRequested() override { return pump_.cancelled(); }
  void EndInstallation(bool undo) override;

  void EndImpersonation() override;
  void RunAfterSetupProgram(const std::string& program, const std::string& parameters,
                            const std::string& workingFolder) override;
  void RemoveSetupFolder(const std::string& folder) override;
  void PromptReboot() override;
  void StartProgram(const std::string& program, const std::string& workingFolder) override;

 private:
  // Takes the window events during the extraction, so that the window repaints.
  class EventPumpOf final : public EventPump {
   public:
    explicit EventPumpOf(Win32WindowServices& ui) : ui_(ui) {}
    void DrainEvents() override;
    bool StopRequested() const override { return cancelled_; }
    // From now on the wizard's Cancel stops the copy (it is put back).
    void ListenForCancel() { listen_ = true; }
    bool cancelled() const { return cancelled_; }

   private:
    Win32WindowServices& ui_;
    bool listen_ = false;
    bool cancelled_ = false;
  };

  Installer& installer_;
  Win32WindowServices& ui_;
  const InstallDisplay display_;
  WindowsLoginFallback windowsLogin_;
  DeclinedLoginFallback declinedLogin_;
  // The login window, or in an unattended run no login at all.
  LoginFallback& login_;
  CopyFileDialog copyDialog_;
  UnattendedReplaceAnswer unattendedReplace_;
  CopyFailureTally copies_;  // the copy errors of the run
  MessageDamageReporter damage_;
  EventPumpOf pump_;
  InstallOutcome extraction_;
  InstallJournal journal_;
};

// SetupPromptReboot of the system's setup library (loaded by its full path),
// with no file queue, no owner window and scan-only off: asks the user whether
// to restart Windows and restarts it on consent. Its result, or -1 when the
// library or the function is missing.
int PromptSystemRestart();

}  // namespace qv
