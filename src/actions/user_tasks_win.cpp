/*
 * Implements UserTaskSystem on Windows by forwarding each call to the matching qv platform
 * function. The stored message port, login fallback and copy UI go to the replace check and the
 * message box. Registry writes send the three roots known to qv::WriteRegistryString through it
 * and handle two more predefined roots here directly. UserTaskSettingsOf fills the portable
 * settings from a RunRecord and the text table. RunUserTasks builds a WindowsUserTaskSystem on the
 * stack for one run, so the references it holds only need to live through that call.
 */
#include "actions/user_tasks_win.h"

#include <windows.h>

#include "actions/file_associations.h"
#include "actions/replace_check.h"
#include "actions/shell_link.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/install_journal.h"
#include "platform/process.h"
#include "platform/registry_strings.h"
#include "platform/registry_strings_win.h"
#include "platform/unique_handle_win.h"
#include "setup/message_port.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {
namespace {

// The predefined roots other than the three that WriteRegistryString knows.
// Anything else a task line names is not a key handle and is not written.
HKEY OtherPredefinedRoot(uint32_t root) {
  // Only HKEY_USERS and HKEY_CURRENT_CONFIG are mapped; any other number gives null, which the
  // caller turns into kRegistryKeyFailed.
  switch (root) {
    case 0x80000003u: return HKEY_USERS;
    case 0x80000005u: return HKEY_CURRENT_CONFIG;
    default: return nullptr;
  }
}

// WriteRegistryString's rule for those other roots.
RegistryWriteResult WriteStringUnder(HKEY root, const std::string& keyPath, const std::string& valueName,
                                     const std::string& text) {
  // Called before the key is opened, so it runs whether or not the write then succeeds.
  JournalRegistryWrite(RegistryRootNumber(root), keyPath, valueName);
  UniqueRegKey key;
  // RegCreateKeyA opens the key or creates it together with any missing parent keys.
  if (RegCreateKeyA(root, keyPath.c_str(), key.Put()) != ERROR_SUCCESS) return kRegistryKeyFailed;
  // The size counts the terminating zero, so "abc" is stored as 4 bytes of REG_SZ data.
  const LONG set = RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>(text.size() + 1));
  return set == ERROR_SUCCESS ? kRegistryWritten : kRegistryValueFailed;
}

}  // namespace

std::string WindowsUserTaskSystem::SpecialFolder(int32_t code) { return qv::SpecialFolder(code); }

std::string WindowsUserTaskSystem::ExpandFolderMacros(const std::string& path, bool relativeToProgramFiles) {
  return qv::ExpandFolderMacros(path, relativeToProgramFiles);
}

bool WindowsUserTaskSystem::CreateFolderPath(const std::string& path) { return qv::CreateFolderPath(path); }

bool WindowsUserTaskSystem::FileExists(const std::string& path) { return qv::FileExists(path); }

bool WindowsUserTaskSystem::CreateShellLink(const ShellLinkRequest& link) {
  // Every user-task link gets SW_SHOWNORMAL and the same fixed values for the other settings; an
  // icon file of "|" is passed on unchanged.
  return qv::CreateShellLink(link.target, link.linkFile, link.workingFolder, link.arguments, SW_SHOWNORMAL, "", 0,
                             link.iconFile, link.iconIndex);
}

bool WindowsUserTaskSystem::ReplaceFileCheck(const std::string& source, const std::string& target) {
  // The login fallback and copy UI given to the constructor take part in the replace check.
  return qv::ReplaceFileCheck(source, target, login_, copyUi_);
}

RegistryWriteResult WindowsUserTaskSystem::WriteRegistryString(uint32_t root, const std::string& keyPath,
                                                               const std::string& valueName, const std::string& text) {
  // Each of the three known roots goes through the shared writer; only the remaining numbers reach
  // OtherPredefinedRoot.
  switch (root) {
    case kRootClassesRoot: return qv::WriteRegistryString(RegistryRoot::ClassesRoot, keyPath, valueName, text);
    case kRootCurrentUser: return qv::WriteRegistryString(RegistryRoot::CurrentUser, keyPath, valueName, text);
    case kRootLocalMachine: return qv::WriteRegistryString(RegistryRoot::LocalMachine, keyPath, valueName, text);
    default: break;
  }
  HKEY other = OtherPredefinedRoot(root);
  return other ? WriteStringUnder(other, keyPath, valueName, text) : kRegistryKeyFailed;
}

// StartProgram's result is discarded, so a program that fails to start looks the same to the tasks
// as one that ran.
void WindowsUserTaskSystem::StartProgramAndWait(const std::string& program, const std::string& parameters,
                                                const std::string& folder) {
  (void)StartProgram(program, parameters, folder, kProgramWait);
}

int WindowsUserTaskSystem::ShowMessage(const std::string& title, const std::string& text, uint32_t flags) {
  // The flags are passed through unchanged; AssociationTask compares the result with kAnswerYes.
  return ui_.ShowMessage(title, text, flags);
}

void WindowsUserTaskSystem::AssociateExtension(const std::string& extension, const std::string& description,
                                               const std::string& program, const std::string& icon) {
  qv::AssociateExtension(extension, description, program, icon);
}

UserTaskSettings UserTaskSettingsOf(const RunRecord& record, const TextTable& texts) {
  UserTaskSettings settings;
  settings.setupFolder = record.setupFolder;
  settings.installFolder = record.installFolder;
  settings.startMenuFolder = record.startMenuFolder;
  // Keeps the low nine bits of the language id, so 0x0409 becomes 0x0009.
  settings.languageId = GetUserDefaultLangID() & 0x1FF;  // as the language choice computes it
  settings.associateTitle = texts.requester.associationTitle;
  settings.associateMessage = texts.requester.associationQuestion;
  return settings;
}

void RunUserTasks(RunRecord& record, const TextTable& texts, MessagePort& ui, LoginFallback& login,
                  CopyFileUi& copyUi) {
  WindowsUserTaskSystem system(ui, login, copyUi);
  // The settings are built once for the whole run, so every task line sees the same folders,
  // language and texts.
  RunUserTasks(record.config.userTaskLines, UserTaskSettingsOf(record, texts), system, record.uninstallRecords);
}

}  // namespace qv
