#include <windows.h>

#include "base/path.h"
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

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool IsHeldOpen(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

std::string WithoutTrailingBackslash(const std::string& path) {
  return (path.size() > 3 && path.back() == '\\') ? path.substr(0, path.size() - 1) : path;
}

// Opens the object itself: a link or junction at the end of the path is
// opened as the link, a folder as a folder. Nobody may write or rename it
// while the handle is held, so what was checked stays what is deleted.
UniqueFileHandle OpenObject(const std::string& path, DWORD access, DWORD share = FILE_SHARE_READ) {
  return UniqueFileHandle(CreateFileA(path.c_str(), access | SYNCHRONIZE, share, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The final path of an open handle in the form "C:\..." (network paths as
// "\\server\share\..."), without a trailing "\" below the drive root.
std::string FinalPathOfHandle(HANDLE handle) {
  std::string path(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleA(handle, &path[0], static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return WithoutTrailingBackslash("\\\\" + path.substr(8));
      if (path.compare(0, 4, "\\\\?\\") == 0) path.erase(0, 4);
      return WithoutTrailingBackslash(path);
    }
    path.assign(length + 1, '\0');
  }
  return std::string();
}

DWORD AttributesOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : kNoAttributes;
}

// The checks every removal makes on an opened object, before anything changes.
RemovalResult CheckObject(HANDLE handle, const FinalPathRule& allowed, std::string* finalPath) {
  const DWORD attributes = AttributesOfHandle(handle);
  if (attributes == kNoAttributes) return RemovalResult::Failed;
  if (IsLink(attributes)) return RemovalResult::Refused;
  *finalPath = FinalPathOfHandle(handle);
  if (finalPath->empty() || !allowed(*finalPath)) return RemovalResult::Refused;
  return RemovalResult::Removed;
}

bool ReadAll(HANDLE handle, size_t limit, std::string* bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > limit) return false;
  bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  return bytes->empty() ||
         (ReadFile(handle, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) && read == bytes->size());
}

bool MarkForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
}

// A read-only file cannot be marked for deletion; its attribute is cleared
// through the same handle first (zero times leave the times as they are).
void ClearReadOnly(HANDLE handle) {
  const DWORD attributes = AttributesOfHandle(handle);
  if (attributes == kNoAttributes || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = attributes & ~FILE_ATTRIBUTE_READONLY;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  (void)SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
}

// A file that another process holds: checked through a handle that asks for
// nothing but its attributes (which no sharing mode refuses), then left to
// the system to delete at the next restart, by its final path.
RemovalResult ScheduleHeldFile(const std::string& path, const FinalPathRule& allowed) {
  UniqueFileHandle file = OpenObject(path, FILE_READ_ATTRIBUTES, kShareAll);
  if (!file) return RemovalResult::Failed;
  std::string finalPath;
  const RemovalResult checked = CheckObject(file.Get(), allowed, &finalPath);
  if (checked != RemovalResult::Removed) return checked;
  if ((AttributesOfHandle(file.Get()) & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemovalResult::Failed;
  file.Reset();
  return MoveFileExA(finalPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? RemovalResult::ScheduledAtRestart
                                                                              : RemovalResult::Failed;
}

// True when the folder, checked by `allowed` through a handle that asks for
// nothing but its attributes, holds anything but "." and "..".
bool HoldsEntries(const std::string& folder, const FinalPathRule& allowed) {
  UniqueFileHandle object = OpenObject(folder, FILE_READ_ATTRIBUTES, kShareAll);
  std::string finalPath;
  if (!object || CheckObject(object.Get(), allowed, &finalPath) != RemovalResult::Removed) return false;
  WIN32_FIND_DATAA entry;
  UniqueFindHandle find(FindFirstFileA((finalPath + "\\*").c_str(), &entry));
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

// True when something inside `folder` (a final path) stays: a kept file, or
// an entry that is not what it was listed as.
bool RemoveContentsOf(const std::string& folder, const std::vector<std::string>& keep, ContentRemoval* removal) {
  // Each entry must be, by its own final path, an entry of this folder: one
  // swapped for a link in the meantime resolves elsewhere and is refused.
  const FinalPathRule directChild = [&folder](const std::string& finalPath) {
    return PathInside(finalPath, folder) && SamePath(FolderPart(finalPath), AddBackslash(folder));
  };
  WIN32_FIND_DATAA entry;
  UniqueFindHandle find(FindFirstFileA((folder + "\\*").c_str(), &entry));
  if (!find) return false;
  bool keptAny = false;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    RemovalResult result;
    if (IsKept(path, keep)) {
      keptAny = true;
      continue;
    }
    if (IsLink(entry.dwFileAttributes)) {
      result = RemovalResult::Refused;
    } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      const std::string inner = FinalPathOf(path);
      if (inner.empty() || !directChild(inner) || IsReparsePoint(path)) {
        result = RemovalResult::Refused;
      } else if (RemoveContentsOf(inner, keep, removal)) {
        keptAny = true;
        continue;
      } else {
        result = RemoveEmptyFolder(inner, directChild);
      }
    } else {
      result = RemoveFile(path, directChild);
    }
    if (result == RemovalResult::Kept || result == RemovalResult::Failed || result == RemovalResult::Refused ||
        result == RemovalResult::ScheduledAtRestart) {
      keptAny = true;
    }
    if (result == RemovalResult::Kept) ++removal->failed;
    Tally(result, removal);
  } while (FindNextFileA(find.Get(), &entry));
  return keptAny;
}

}  // namespace

std::string FinalPathOf(const std::string& path) {
  UniqueFileHandle object = OpenObject(path, FILE_READ_ATTRIBUTES, kShareAll);
  return object ? FinalPathOfHandle(object.Get()) : std::string();
}

bool IsReparsePoint(const std::string& path) { return IsLink(GetFileAttributesA(path.c_str())); }

bool ReadCheckedFile(const std::string& path, const FinalPathRule& allowed, size_t limit, std::string* bytes) {
  UniqueFileHandle file = OpenObject(path, GENERIC_READ);
  if (!file) return false;
  std::string finalPath;
  if (CheckObject(file.Get(), allowed, &finalPath) != RemovalResult::Removed) return false;
  if ((AttributesOfHandle(file.Get()) & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  return ReadAll(file.Get(), limit, bytes);
}

RemovalResult RemoveFile(const std::string& path, const FinalPathRule& allowed,
                         const std::function<bool(const std::string& bytes)>& check) {
  const DWORD access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | (check ? GENERIC_READ : 0);
  UniqueFileHandle file = OpenObject(path, access);
  if (!file) {
    const DWORD error = GetLastError();
    if (IsMissing(error)) return RemovalResult::Missing;
    // A held file whose contents must be looked at cannot be looked at.
    return (IsHeldOpen(error) && !check) ? ScheduleHeldFile(path, allowed) : RemovalResult::Failed;
  }
  std::string finalPath;
  const RemovalResult checked = CheckObject(file.Get(), allowed, &finalPath);
  if (checked != RemovalResult::Removed) return checked;
  // A folder where a file was listed is not the installed file.
  if ((AttributesOfHandle(file.Get()) & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemovalResult::Failed;
  if (check) {
    std::string bytes;
    if (!ReadAll(file.Get(), 1 << 20, &bytes) || !check(bytes)) return RemovalResult::Refused;
  }
  ClearReadOnly(file.Get());
  if (MarkForDeletion(file.Get())) return RemovalResult::Removed;
  // A running program's file cannot be deleted while it runs.
  if (!IsHeldOpen(GetLastError())) return RemovalResult::Failed;
  file.Reset();
  return MoveFileExA(finalPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? RemovalResult::ScheduledAtRestart
                                                                              : RemovalResult::Failed;
}

RemovalResult RemoveEmptyFolder(const std::string& folder, const FinalPathRule& allowed) {
  const std::string path = WithoutTrailingBackslash(folder);
  UniqueFileHandle object = OpenObject(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!object) {
    const DWORD error = GetLastError();
    if (IsMissing(error)) return RemovalResult::Missing;
    // Held (some process's working folder): one that still holds entries
    // stays for them, which is no failure.
    return (IsHeldOpen(error) && HoldsEntries(path, allowed)) ? RemovalResult::Kept : RemovalResult::Failed;
  }
  const DWORD attributes = AttributesOfHandle(object.Get());
  if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !IsLink(attributes)) {
    return RemovalResult::Kept;
  }
  std::string finalPath;
  const RemovalResult checked = CheckObject(object.Get(), allowed, &finalPath);
  if (checked != RemovalResult::Removed) return checked;
  // The file system refuses to delete a folder that holds anything.
  if (MarkForDeletion(object.Get())) return RemovalResult::Removed;
  return GetLastError() == ERROR_DIR_NOT_EMPTY ? RemovalResult::Kept : RemovalResult::Failed;
}

ContentRemoval RemoveFolderContents(const std::string& folder, const std::vector<std::string>& keep) {
  ContentRemoval removal;
  const std::string path = WithoutTrailingBackslash(folder);
  if (IsReparsePoint(path)) return removal;
  const std::string finalFolder = FinalPathOf(path);
  if (finalFolder.empty()) return removal;
  std::vector<std::string> keepFinal;
  for (const std::string& kept : keep) {
    const std::string finalPath = FinalPathOf(kept);
    keepFinal.push_back(finalPath.empty() ? kept : finalPath);
  }
  (void)RemoveContentsOf(finalFolder, keepFinal, &removal);
  return removal;
}

bool MayDelete(const std::string& path) {
  UniqueFileHandle file(CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return static_cast<bool>(file);
}

bool RegistryKeyExists(RegistryRoot root, const std::string& keyPath) {
  UniqueRegKey key;
  return RegOpenKeyExA(RegistryRootKey(root), keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Put()) == ERROR_SUCCESS;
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
