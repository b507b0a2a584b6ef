/*
 * Applies the path rules that the uninstall plan checks before anything is removed.
 * NormalizedFullPath and IsPlainFullPath turn text from uninstall.dat into a checked drive path.
 * Each MayRemove function then tests that path against the folders in UninstallFolders, and
 * InsideAny skips empty entries. ProtectedFolderReason and ProgDirMatches judge the installation
 * folder itself, and FoldersUpTo lists the parents that a removal may leave empty.
 */
#include "actions/uninstall_safety.h"

#include "base/path.h"
#include "base/path_compare.h"
#include "package/extraction_rules.h"

namespace qv {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool InsideAny(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!folder.empty() && PathInside(path, folder)) return true;
  }
  return false;
}

}  // namespace

std::string NormalizedFullPath(const std::string& path) {
  if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != ':') return path;
  std::string result = path.substr(0, 2);
  for (size_t i = 2; i < path.size(); ++i) {
    const char c = path[i] == '/' ? '\\' : path[i];
    // The first character compared is the one after ":", so "C:\\\x//y" gives "C:\x\y".
    if (c == '\\' && result.back() == '\\') continue;
    result += c;
  }
  return result;
}

bool IsPlainFullPath(const std::string& path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != ':' || path[2] != '\\') return false;
  if (path.size() == 3) return true;  // the drive root itself
  return IsSafeEntryName(path.substr(3)) && FitsWindowsPathLimits(path);
}

std::string ProtectedFolderReason(const std::string& installFolder, const std::vector<std::string>& systemFolders) {
  if (!IsPlainFullPath(installFolder)) return "not a plain full folder path";
  const std::string folder = AddBackslash(installFolder);
  if (folder.size() <= 3) return "a drive root";
  for (const std::string& system : systemFolders) {
    if (system.empty()) continue;
    if (SamePath(folder, system)) return "a system folder";
    // A folder that only holds a system folder is protected too: "C:\Users\" holds each profile's
    // desktop.
    if (PathInside(system, folder)) return "holds a system folder";
  }
  return std::string();
}

bool ProgDirMatches(const std::string& progDir, const std::string& installFolder) {
  // Both sides are normalized, so "C:\Program Files\\App" matches "C:\Program Files\App"; an empty
  // ProgDir never matches.
  return !progDir.empty() && SamePath(NormalizedFullPath(progDir), NormalizedFullPath(installFolder));
}

std::string InstalledPath(const std::string& relativeName, const std::string& installFolder) {
  // The builder separates folders with "\" only; a "/" is no name of its.
  if (relativeName.find('/') != std::string::npos || !IsSafeEntryName(relativeName)) return std::string();
  const std::string path = AddBackslash(installFolder) + relativeName;
  // The joined path is checked again, because the installation folder's length now counts toward
  // the limits.
  return IsPlainFullPath(path) ? path : std::string();
}

bool MayRemoveInstalled(const std::string& path, const UninstallFolders& folders) {
  return IsPlainFullPath(path) && PathInside(path, folders.installFolder);
}

bool MayRemoveLink(const std::string& path, const UninstallFolders& folders) {
  if (!IsPlainFullPath(path)) return false;
  if (!EndsWithIgnoringCase(path, ".lnk") && !EndsWithIgnoringCase(path, ".url")) return false;
  return InsideAny(path, folders.linkFolders);
}

bool MayRemoveCopiedFile(const std::string& path, const UninstallFolders& folders) {
  if (!IsPlainFullPath(path)) return false;
  // The order matters. A file in the installation folder is allowed even under Program Files,
  // while the Windows and Program Files folders are refused before the copy folders are looked at.
  if (PathInside(path, folders.installFolder)) return true;
  if (!folders.windowsFolder.empty() && PathInside(path, folders.windowsFolder)) return false;
  if (InsideAny(path, folders.programFilesFolders)) return false;
  return InsideAny(path, folders.copyFolders);
}

bool MayRemoveStartMenuFolder(const std::string& folder, const UninstallFolders& folders) {
  if (!IsPlainFullPath(folder) || !InsideAny(folder, folders.programsFolders)) return false;
  for (const std::string& linkFolder : folders.linkFolders) {
    if (linkFolder.empty()) continue;
    // A group that is a link folder or holds one, such as a Programs folder holding Startup, is
    // refused.
    if (SamePath(folder, linkFolder) || PathInside(linkFolder, folder)) return false;
  }
  return true;
}

std::vector<std::string> FoldersUpTo(const std::string& path, const std::string& stopFolder) {
  std::vector<std::string> result;
  if (!PathInside(path, stopFolder)) return result;
  std::string current = path;
  // Dropping the trailing "\" keeps a folder from listing itself. For example, "C:\App\a\b\f.txt"
  // with stop "C:\App\" gives "C:\App\a\b\" and then "C:\App\a\".
  if (!current.empty() && current.back() == '\\') current.pop_back();
  for (;;) {
    const size_t slash = current.find_last_of('\\');
    if (slash == std::string::npos) break;
    current.resize(slash);
    if (!PathInside(current, stopFolder)) break;
    result.push_back(current + "\\");
  }
  return result;
}

}  // namespace qv
