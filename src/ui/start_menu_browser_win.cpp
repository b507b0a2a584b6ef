// The browser on the running system: the Programs folders from the shell and
// the folders from the file system.
#include "ui/start_menu_browser_win.h"

#include <windows.h>

#include "platform/folders.h"
#include "platform/unique_handle_win.h"

namespace qv {

std::string WindowsStartMenuFolders::ProgramsFolder(int32_t code) {
  if (!fixed_) return SpecialFolder(code);
  if (code == kUserProgramsCode) return userPrograms_;
  if (code == kAllUsersProgramsCode) return allUsersPrograms_;
  return std::string();
}

std::vector<StartMenuFolderSource::Entry> WindowsStartMenuFolders::ListFolder(const std::string& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAA found{};
  UniqueFindHandle find(FindFirstFileA((folder + "*.*").c_str(), &found));
  if (!find) return entries;
  do {
    entries.push_back(Entry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(find.Get(), &found));
  return entries;
}

std::string BrowseStartMenuFolder(WindowServices& ui, const TextTable& texts) {
  WindowsStartMenuFolders folders;
  return BrowseStartMenuFolder(ui, texts, folders);
}

}  // namespace qv
