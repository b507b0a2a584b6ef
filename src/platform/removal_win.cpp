#include <windows.h>

#include "base/path_compare.h"
#include "platform/registry_strings_win.h"
#include "platform/removal.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

bool IsLink(DWORD attributes) {
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsHeldOpen(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

std::string WithoutTrailingBackslash(const std::string& path) {
  return (!path.empty() && path.back() == '\\') ? path.substr(0, path.size() - 1) : path;
}

RemovalResult DeleteOneFile(const std::string& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileA(path.c_str())) return RemovalResult::Removed;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return RemovalResult::Missing;
  if (IsHeldOpen(error) && MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    return RemovalResult::ScheduledAtRestart;
  }
  return RemovalResult::Failed;
}

// True when the folder holds anything but "." and "..". Asked before the
// removal, so that a folder kept for the files in it is told apart from one
// the system refuses to remove (some systems answer "access denied" rather
// than "not empty" for a folder in use).
bool HoldsEntries(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  UniqueFindHandle find(FindFirstFileA((folder + "\\*").c_str(), &entry));
  if (!find) return false;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") return true;
  } while (FindNextFileA(find.Get(), &entry));
  return false;
}

void Tally(RemovalResult result, ContentRemoval* removal) {
  if (result == RemovalResult::ScheduledAtRestart) ++removal->scheduled;
  if (result == RemovalResult::Failed || result == RemovalResult::Refused) ++removal->failed;
}

bool IsKept(const std::string& path, const std::vector<std::string>& keep) {
  for (const std::string& kept : keep) {
    if (SamePath(path, kept)) return true;
  }
  return false;
}

// True when something inside `folder` stays (a kept file).
bool RemoveContentsOf(const std::string& folder, const std::vector<std::string>& keep, ContentRemoval* removal) {
  WIN32_FIND_DATAA entry;
  UniqueFindHandle find(FindFirstFileA((folder + "*").c_str(), &entry));
  if (!find) return false;
  bool keptAny = false;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + name;
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A junction or folder link is removed as the link, never entered.
      const bool keptInside = !IsLink(attributes) && RemoveContentsOf(path + "\\", keep, removal);
      if (keptInside) {
        keptAny = true;
      } else if (!RemoveDirectoryA(path.c_str())) {
        ++removal->failed;
      }
    } else if (IsKept(path, keep)) {
      keptAny = true;
    } else {
      Tally(DeleteOneFile(path, attributes), removal);
    }
  } while (FindNextFileA(find.Get(), &entry));
  return keptAny;
}

}  // namespace

bool CrossesLink(const std::string& path, const std::string& base) {
  size_t start = WithoutTrailingBackslash(base).size() + 1;
  for (;;) {
    const size_t slash = path.find('\\', start);
    if (slash == std::string::npos || slash + 1 == path.size()) return false;
    if (IsLink(GetFileAttributesA(path.substr(0, slash).c_str()))) return true;
    start = slash + 1;
  }
}

RemovalResult RemoveFile(const std::string& path, const std::string& base) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == kNoAttributes) return RemovalResult::Missing;
  if (CrossesLink(path, base)) return RemovalResult::Refused;
  // A folder where a file was listed is not the installed file.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemovalResult::Failed;
  return DeleteOneFile(path, attributes);
}

RemovalResult RemoveEmptyFolder(const std::string& folder, const std::string& base) {
  const std::string path = WithoutTrailingBackslash(folder);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == kNoAttributes) return RemovalResult::Missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return RemovalResult::Kept;
  if (CrossesLink(path, base)) return RemovalResult::Refused;
  // A junction is removed as the link; what it points to is not looked at.
  if (!IsLink(attributes) && HoldsEntries(path)) return RemovalResult::Kept;
  if (RemoveDirectoryA(path.c_str())) return RemovalResult::Removed;
  return GetLastError() == ERROR_DIR_NOT_EMPTY ? RemovalResult::Kept : RemovalResult::Failed;
}

ContentRemoval RemoveFolderContents(const std::string& folder, const std::vector<std::string>& keep) {
  ContentRemoval removal;
  const std::string path = WithoutTrailingBackslash(folder);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == kNoAttributes || IsLink(attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return removal;
  (void)RemoveContentsOf(path + "\\", keep, &removal);
  return removal;
}

bool MayDelete(const std::string& path) {
  UniqueFileHandle file(CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return static_cast<bool>(file);
}

bool DeleteRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName) {
  UniqueRegKey key;
  const LONG opened = RegOpenKeyExA(RegistryRootKey(root), keyPath.c_str(), 0, KEY_SET_VALUE, key.Put());
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  const LONG deleted = RegDeleteValueA(key.Get(), valueName.c_str());
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

bool DeleteRegistryKey(RegistryRoot root, const std::string& keyPath) {
  if (keyPath.empty()) return false;
  const LONG deleted = RegDeleteTreeA(RegistryRootKey(root), keyPath.c_str());
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return false;
  RegDeleteKeyA(RegistryRootKey(root), keyPath.c_str());
  return true;
}

void DeleteRegistryKeyIfEmpty(RegistryRoot root, const std::string& keyPath) {
  if (keyPath.empty()) return;
  UniqueRegKey key;
  if (RegOpenKeyExA(RegistryRootKey(root), keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) return;
  DWORD subkeys = 0, values = 0;
  if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  key.Reset();
  if (subkeys == 0 && values == 0) RegDeleteKeyA(RegistryRootKey(root), keyPath.c_str());
}

}  // namespace qv
