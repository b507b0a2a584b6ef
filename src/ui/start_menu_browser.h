#pragma once
// The start-menu folder browser (window 2): the user picks an existing folder
// of the current user's or the all-users Programs folder from a tree. The
// result names the folder relative to its Programs folder, then "|", then
// that Programs folder with its "\"; the empty text when nothing was picked.
//
// The folder list, its sort rule and the tree rules are functions of data and
// of the window services; the file system comes through StartMenuFolderSource
// so that tests choose the folders.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class WindowServices;
struct TextTable;

constexpr int kStartMenuBrowserWindow = 2;
constexpr int kStartMenuTree = 38;
constexpr int kStartMenuApplyButton = 39;
constexpr int kCurrentUserOption = 40;
constexpr int kAllUsersOption = 41;

// SpecialFolder codes of the two Programs folders.
constexpr int32_t kUserProgramsCode = 2;
constexpr int32_t kAllUsersProgramsCode = 23;

class StartMenuFolderSource {
 public:
  struct Entry {
    std::string name;
    bool directory = false;
  };
  virtual ~StartMenuFolderSource() = default;
  // SpecialFolder(code): the folder with its "\", or empty.
  virtual std::string ProgramsFolder(int32_t code) = 0;
  // The entries of `folder` (ending with "\") that match "*.*", "." and ".."
  // included as the system lists them; none when it cannot be listed.
  virtual std::vector<Entry> ListFolder(const std::string& folder) = 0;
};

// The folder list of a mode: 0 none, 1 the current user's folders, 2 the
// all-users folders, 3 both. Each entry is a folder's path relative to the
// Programs folder it was found in ("Games", "Games\Chess"), every folder at
// every depth once, sorted by SortFolderList.
std::vector<std::string> FillFolderList(int mode, StartMenuFolderSource& source);
// Ascending by whole path, each letter A to Z taken as lower case, then by
// byte value. Folders that extend a sibling's name with a character below "\"
// (a blank, a digit, "-", ".") therefore come between the sibling and its
// subfolders in the list.
void SortFolderList(std::vector<std::string>& list);

// One tree item per list entry, each below the item of its parent folder (the
// path up to its last "\"), after the parent's items that came before it in
// the list: the text after the last "\", at the depth of the number of "\" in
// the path. With Games, "Games Extra" and Games\Chess, Chess hangs below Games.
// An entry whose parent is not listed hangs below its nearest listed ancestor
// (or at the top) with the rest of its path as its text, so that every item's
// path is its entry.
void AddTreeItems(WindowServices& ui, int tree, const std::vector<std::string>& list);
// The deepest item along `path` (parts between "\"; compared byte for byte,
// with regard to case): -1 when the tree is missing or empty or the first
// part is no top-level item.
int FindTreeItem(const WindowServices& ui, int tree, const std::string& path);
// The path of the selected item, built upwards from the items above it; empty
// without a tree or a selection.
std::string TreeItemPath(const WindowServices& ui, int tree);

// Opens window 2 over the wizard, preselects the folder that MenuDirField
// names, and waits until Apply or a close request. Apply without a selection
// shows Requester.RQ1_Titel / RQ1_Msg and gives the empty result.
std::string BrowseStartMenuFolder(WindowServices& ui, const TextTable& texts, StartMenuFolderSource& source);

// Windows builds only: the running system's Programs folders and file system.
std::string BrowseStartMenuFolder(WindowServices& ui, const TextTable& texts);

}  // namespace qv
