// The browser's folder list and its tree: the scan, the sort rule, the items,
// and the two ways between a path and a tree item.
#include <algorithm>
#include <cstddef>

#include "ui/start_menu_browser.h"
#include "ui/window_services.h"

namespace qv {

namespace {

// Every occurrence of `root` taken out of `path`.
std::string WithoutRoot(std::string path, const std::string& root) {
  if (root.empty()) return path;
  for (size_t at = path.find(root); at != std::string::npos; at = path.find(root, at)) path.erase(at, root.size());
  return path;
}

void ScanFolder(std::string folder, const std::string& root, StartMenuFolderSource& source,
                std::vector<std::string>& list) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  for (const StartMenuFolderSource::Entry& entry : source.ListFolder(folder)) {
    if (!entry.directory || entry.name == "." || entry.name == ".." || entry.name.empty()) continue;
    ScanFolder(folder + entry.name, root, source, list);
    const std::string relative = WithoutRoot(folder + entry.name, root);
    if (std::find(list.begin(), list.end(), relative) == list.end()) list.push_back(relative);
  }
}

unsigned char SortByte(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('\\', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

// A folder as the tree shows it: its path, the text of its item and the
// item's depth.
struct TreeEntry {
  std::string path;
  std::string text;
  int depth = 0;
};

bool InsideFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path[folder.size()] == '\\' && path.compare(0, folder.size(), folder) == 0;
}

// The list's folders in tree order: each one right below its parent folder,
// after the parent's subfolders placed so far. The sorted list alone is not a
// tree order: "Games Extra" sorts between Games and Games\Chess. A folder
// whose parent is not listed hangs below its nearest listed ancestor with the
// rest of its path as its text, or at the top with its whole path, so that
// every item still names exactly its folder.
std::vector<TreeEntry> TreeEntriesOf(const std::vector<std::string>& list) {
  std::vector<TreeEntry> entries;
  entries.reserve(list.size());
  for (const std::string& path : list) {
    TreeEntry entry{path, path, 0};
    size_t at = entries.size();
    for (size_t slash = path.rfind('\\'); slash != std::string::npos && slash > 0;
         slash = path.rfind('\\', slash - 1)) {
      const std::string ancestor = path.substr(0, slash);
      size_t found = 0;
      while (found < entries.size() && entries[found].path != ancestor) ++found;
      if (found == entries.size()) continue;
      entry.text = path.substr(slash + 1);
      entry.depth = entries[found].depth + 1;
      at = found + 1;
      while (at < entries.size() && InsideFolder(entries[at].path, ancestor)) ++at;
      break;
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  }
  return entries;
}

}  // namespace

std::vector<std::string> FillFolderList(int mode, StartMenuFolderSource& source) {
  const std::string user = source.ProgramsFolder(kUserProgramsCode);
  const std::string allUsers = source.ProgramsFolder(kAllUsersProgramsCode);
  std::vector<std::string> list;
  if (mode == 0) return list;
  // A Programs folder the system does not name is not scanned: an empty root
  // would list the current folder instead.
  if (mode != 2 && !user.empty()) ScanFolder(user, user, source, list);
  if (mode != 1 && !allUsers.empty()) ScanFolder(allUsers, allUsers, source, list);
  SortFolderList(list);
  return list;
}

void SortFolderList(std::vector<std::string>& list) {
  const auto before = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return SortByte(x) < SortByte(y); });
  };
  // A stable insertion sort: the lists are a Programs folder's subfolders,
  // rarely more than a few hundred, and it is a fraction of the library
  // sort's code in the installer.
  for (size_t i = 1; i < list.size(); ++i) {
    std::string item = std::move(list[i]);
    size_t j = i;
    for (; j > 0 && before(item, list[j - 1]); --j) list[j] = std::move(list[j - 1]);
    list[j] = std::move(item);
  }
}

void AddTreeItems(WindowServices& ui, int tree, const std::vector<std::string>& list) {
  for (const TreeEntry& entry : TreeEntriesOf(list)) (void)ui.AddControlItem(tree, -1, entry.text, entry.depth);
}

int FindTreeItem(const WindowServices& ui, int tree, const std::string& path) {
  if (!ui.IsControl(tree)) return -1;
  const int count = ui.CountControlItems(tree);
  if (count <= 0) return -1;
  const std::vector<std::string> parts = SplitParts(path);
  int result = -1;
  size_t next = 0;
  int wanted = 0;
  for (int item = 0; item < count; ++item) {
    const int depth = ui.ControlItemDepth(tree, item);
    if (depth > wanted) continue;
    if (depth < wanted) break;
    if (ui.ControlItemText(tree, item) != parts[next]) continue;
    result = item;
    ++next;
    ++wanted;
    if (next == parts.size()) break;
  }
  return result;
}

std::string TreeItemPath(const WindowServices& ui, int tree) {
  if (!ui.IsControl(tree)) return std::string();
  const int64_t selected = ui.GetControlState(tree);
  if (selected < 0 || selected >= ui.CountControlItems(tree)) return std::string();
  const int at = static_cast<int>(selected);
  std::string path = ui.ControlItemText(tree, at);
  int depth = ui.ControlItemDepth(tree, at);
  for (int item = at - 1; item >= 0 && depth > 0; --item) {
    const int itemDepth = ui.ControlItemDepth(tree, item);
    if (itemDepth < depth) {
      path = ui.ControlItemText(tree, item) + "\\" + path;
      depth = itemDepth;
    }
  }
  return path;
}

}  // namespace qv
