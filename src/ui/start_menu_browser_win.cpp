// The browser on the running system: the Programs folders from the shell and
// the folders from the file system.
#include <windows.h>

#include "actions/folders.h"
#include "platform/unique_handle_win.h"
#include "ui/start_menu_browser.h"

namespace qv {

namespace {

class WindowsStartMenuFolders final : public StartMenuFolderSource {
 public:
  std::string ProgramsFolder(int32_t code) override { return SpecialFolder(code); }
  std::vector<Entry> ListFolder(const std::string& folder) override {
    std::vector<Entry> entries;
    WIN32_FIND_DATAA found{};
    UniqueFindHandle find(FindFirstFileA((folder + "*.*").c_str(), &found));
    if (!find) return entries;
    do {
      entries.push_back(Entry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(find.Get(), &found));
    return entries;
  }
};

}  // namespace

std::string BrowseStartMenuFolder(WindowServices& ui, const TextTable& texts) {
  WindowsStartMenuFolders folders;
  return BrowseStartMenuFolder(ui, texts, folders);
}

}  // namespace qv
