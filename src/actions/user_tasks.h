#pragma once
// User tasks: the extra actions a setup author lists in the group "UserTask"
// of setup.ini (links, copied files, registry values, preference-file
// entries, registered components, file associations). RunUserTasks performs
// them in key order and collects one uninstall record per undoable action.
//
// The task logic is portable; everything it does to the machine goes through
// UserTaskSystem, which user_tasks_win.cpp implements with the real shell,
// registry and file system, and which the native tests replace with a fake.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_strings.h"

namespace qv {

// A link as user tasks make it: show command 1, no description, no hotkey.
struct ShellLinkRequest {
  std::string target;
  std::string linkFile;
  std::string workingFolder;
  std::string arguments;
  std::string iconFile;  // "|" stands for the target's own icon
  int32_t iconIndex = 0;
};

// Registry roots by their predefined handle values, as task lines write them.
constexpr uint32_t kRootClassesRoot = 0x80000000u;
constexpr uint32_t kRootCurrentUser = 0x80000001u;
constexpr uint32_t kRootLocalMachine = 0x80000002u;

class UserTaskSystem {
 public:
  virtual ~UserTaskSystem() = default;
  virtual std::string SpecialFolder(int32_t code) = 0;
  virtual std::string ExpandFolderMacros(const std::string& path, bool relativeToProgramFiles) = 0;
  virtual bool CreateFolderPath(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;  // a file, not a folder
  // True when the link was asked to be saved (qv::CreateShellLink's result).
  virtual bool CreateShellLink(const ShellLinkRequest& link) = 0;
  // Copies, with the replace question when the target exists (ReplaceFileCheck).
  virtual bool ReplaceFileCheck(const std::string& source, const std::string& target) = 0;
  // `root` is a predefined key's handle value (kRoot...); a number that is no
  // predefined key is a key that cannot be opened.
  virtual RegistryWriteResult WriteRegistryString(uint32_t root, const std::string& keyPath,
                                                  const std::string& valueName, const std::string& text) = 0;
  // Starts the program and returns when it has ended; the exit code is not used.
  virtual void StartProgramAndWait(const std::string& program, const std::string& parameters,
                                   const std::string& folder) = 0;
  // A message box; returns the button pressed (6 for Yes).
  virtual int ShowMessage(const std::string& title, const std::string& text, uint32_t flags) = 0;
  virtual void AssociateExtension(const std::string& extension, const std::string& description,
                                  const std::string& program, const std::string& icon) = 0;
};

struct UserTaskSettings {
  std::string setupFolder;      // ends with "\"
  std::string installFolder;    // I, ends with "\"
  std::string startMenuFolder;  // S, ends with "\"
  int32_t languageId = 0;       // the user's default language AND 1FF hex
  std::string associateTitle;   // Requester.RQ5_Titel
  std::string associateMessage; // Requester.RQ5_Msg, with its "$Extension"
};

// Empties `records`, then runs the task lines in order (UserTask.Task1 to
// Task<Number> of setup.ini, as SetupConfig holds them; empty lines are
// passed over) and appends the uninstall records in the order the tasks made
// them.
void RunUserTasks(const std::vector<std::string>& lines, const UserTaskSettings& settings, UserTaskSystem& system,
                  std::vector<std::string>& records);

// Performs one non-empty task line, appending its records. Kinds outside 0
// to 10, and kind 7, do nothing. A preference-file task (kind 8) opens its
// file, writes the one value in place and closes it again.
void RunUserTaskLine(const std::string& line, const UserTaskSettings& settings, UserTaskSystem& system,
                     std::vector<std::string>& records);

}  // namespace qv
