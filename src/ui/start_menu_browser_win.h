#pragma once
// The start-menu browser's view of the running system: the two Programs
// folders from the shell and their subfolders from the file system.
#include <string>
#include <vector>

#include "ui/start_menu_browser.h"

namespace qv {

class WindowsStartMenuFolders final : public StartMenuFolderSource {
 public:
  WindowsStartMenuFolders() = default;
  // Other Programs folders in place of the shell's (with their "\"); tests
  // point the browser at folders of their own.
  WindowsStartMenuFolders(std::string userPrograms, std::string allUsersPrograms)
      : userPrograms_(std::move(userPrograms)), allUsersPrograms_(std::move(allUsersPrograms)), fixed_(true) {}

  std::string ProgramsFolder(int32_t code) override;
  // FindFirstFileA / FindNextFileA over folder + "*.*".
  std::vector<Entry> ListFolder(const std::string& folder) override;

 private:
  std::string userPrograms_;
  std::string allUsersPrograms_;
  bool fixed_ = false;
};

}  // namespace qv
