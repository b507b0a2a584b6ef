/*
 * Checks a proposed installation folder. SplitFullPath is the one parser: IsFullFolderPath only
 * asks whether it finds a root, while InstallFolderProblem walks its parts and root count, then
 * tests each name, the length and a set of folders from SpecialFolder, returning the first reason
 * found as text or the empty text when every test passes.
 */
#include "setup/install_folder_check.h"

#include <cstdint>
#include <vector>

#include "base/path.h"
#include "base/path_compare.h"
#include "package/extraction_rules.h"
#include "platform/folders.h"

namespace qv {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The parts after the root ("C:\" or "\\server\share\"); false when the path
// has no such root.
bool SplitFullPath(const std::string& folder, std::vector<std::string>* parts, size_t* rootParts) {
  // Example: "\\server\share\app" starts after the two backslashes and gives the parts server,
  // share and app with two root parts; "C:\Apps\Tool\" gives Apps and Tool with none.
  size_t start = 0;
  *rootParts = 0;
  if (folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':' && folder[2] == '\\') {
    start = 3;
  } else if (folder.size() > 2 && folder[0] == '\\' && folder[1] == '\\' && folder[2] != '?' && folder[2] != '.') {
    start = 2;
    *rootParts = 2;  // the server and the share
  } else {
    return false;
  }
  std::string part;
  for (size_t i = start; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '\\') {
      // A separator always closes a part, even an empty one between doubled backslashes; the end
      // of the text closes only a non-empty part.
      if (!part.empty() || i < folder.size()) parts->push_back(part);
      part.clear();
    } else {
      part += folder[i];
    }
  }
  // A trailing "\" leaves no empty last part.
  if (!parts->empty() && parts->back().empty() && folder.back() == '\\') parts->pop_back();
  return true;
}

}  // namespace

bool IsFullFolderPath(const std::string& folder) {
  std::vector<std::string> parts;
  size_t rootParts = 0;
  return SplitFullPath(folder, &parts, &rootParts);
}

std::string InstallFolderProblem(const std::string& folder, const SystemFolders& system) {
  if (folder.empty()) return "no installation folder";
  std::vector<std::string> parts;
  size_t rootParts = 0;
  if (!SplitFullPath(folder, &parts, &rootParts))
    return "not a full path (a drive and a folder, or \\\\server\\share\\folder)";
  for (const std::string& part : parts) {
    if (part == "." || part == "..") return "a folder named \"" + part + "\"";
    const std::string problem = EntryNamePartProblem(part);
    if (!problem.empty()) return "\"" + part + "\": " + problem;
  }
  // Example: "C:\" leaves no parts, and "\\server\share" leaves only its two root parts, so both
  // stop here.
  if (parts.size() <= rootParts) return "a drive or share itself";
  // The length is measured with a trailing backslash added, so "C:\A" and "C:\A\" are judged
  // alike.
  if (!FitsWindowsPathLimits(AddBackslash(folder))) return "longer than Windows allows for a folder";

  // Folder codes (folders.h) of the system's own folders.
  constexpr int32_t kFolderCodes[] = {0, 2, 5, 7, 20, 23, 26, 43, -2, -4, -6};
  // Only an exact match is refused here, so a folder below one of these passes, unlike a folder
  // below the one for code -3.
  for (const int32_t code : kFolderCodes) {
    const std::string system_folder = SpecialFolder(code, system);
    if (!system_folder.empty() && SamePath(folder, system_folder))
      return "a folder of the system (" + system_folder + ")";
  }
  const std::string windows = SpecialFolder(-3, system);
  if (!windows.empty() && (SamePath(folder, windows) || PathInside(folder, windows))) {
    return "inside the Windows folder (" + windows + ")";
  }
  // The user's profile: the folder above the application data folder's
  // "Roaming" or the desktop.
  const std::string desktop = SpecialFolder(0, system);
  if (!desktop.empty() &&
      SamePath(AddBackslash(folder), AddBackslash(FolderPart(desktop.substr(0, desktop.size() - 1))))) {
    return "the user's profile folder";
  }
  const std::string current = SpecialFolder(-1, system);
  if (!current.empty() && SamePath(folder, current)) return "the current folder (" + current + ")";
  return std::string();
}

}  // namespace qv
