#pragma once
// User tasks on the running system: the shell, the registry, the file system,
// the replace check and the programs they start.
#include <string>

#include "actions/user_tasks.h"

namespace qv {

class CopyFileUi;
class LoginFallback;
class MessagePort;
struct RunRecord;
struct TextTable;

class WindowsUserTaskSystem : public UserTaskSystem {
 public:
  WindowsUserTaskSystem(MessagePort& ui, LoginFallback& login, CopyFileUi& copyUi)
      : ui_(ui), login_(login), copyUi_(copyUi) {}

  std::string SpecialFolder(int32_t code) override;
  std::string ExpandFolderMacros(const std::string& path, bool relativeToProgramFiles) override;
  bool CreateFolderPath(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool CreateShellLink(const ShellLinkRequest& link) override;
  bool ReplaceFileCheck(const std::string& source, const std::string& target) override;
  RegistryWriteResult WriteRegistryString(uint32_t root, const std::string& keyPath, const std::string& valueName,
                                          const std::string& text) override;
  void StartProgramAndWait(const std::string& program, const std::string& parameters,
                           const std::string& folder) override;
  int ShowMessage(const std::string& title, const std::string& text, uint32_t flags) override;
  // In the layout that VersionTest selects; tests derive from this class to
  // force the other one.
  void AssociateExtension(const std::string& extension, const std::string& description, const std::string& program,
                          const std::string& icon) override;

 private:
  MessagePort& ui_;
  LoginFallback& login_;
  CopyFileUi& copyUi_;
};

// The settings of a run: the folders of the record, the user's
// language and the association question's texts.
UserTaskSettings UserTaskSettingsOf(const RunRecord& record, const TextTable& texts);

// RunUserTasks for the install sequence and the silent installation: the
// records go to record.uninstallRecords.
void RunUserTasks(RunRecord& record, const TextTable& texts, MessagePort& ui, LoginFallback& login, CopyFileUi& copyUi);

}  // namespace qv
