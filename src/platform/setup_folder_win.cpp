#include "platform/setup_folder_win.h"

#include <windows.h>

#include "platform/admin_login.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {

std::string BuildSetupFolderPath(const std::string& tempFolder, const std::string& guid) {
  if (tempFolder.empty() || guid.empty()) return std::string();
  return tempFolder + guid + "\\";
}

std::string FolderPathForCreate(const std::string& folder) {
  size_t end = folder.size();
  while (end > 0) {
    const char c = folder[end - 1];
    if (c != ' ' && c != '\t' && c != '/' && c != '\\') break;
    --end;
  }
  return folder.substr(0, end);
}

bool CreateSetupFolder(const std::string& folder, LoginFallback& login, const std::function<void()>& showCopyError) {
  const std::string path = FolderPathForCreate(folder);
  auto create = [&path] {
    // Made private at once: between extraction and start nobody else may
    // plant or change a companion program in it. The list is built for each
    // try, so that a try after the login also admits the account logged in.
    PrivateFolderSecurity security;
    return !path.empty() && CreateDirectoryA(path.c_str(), security.Attributes()) != 0;
  };
  if (TryWithLogin(login, create)) return true;
  showCopyError();
  return false;
}

namespace {

using GetFinalPathNameByHandleAFunction = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The path that the system resolves `path` to, links followed; empty when the
// system cannot tell (it lacks GetFinalPathNameByHandleA, or the path cannot
// be opened). Only attributes are read, so sharing never stands in the way.
std::string FinalPath(const std::string& path) {
  HMODULE kernel32 = GetModuleHandleA("Kernel32.DLL");
  auto finalPath = kernel32 == nullptr
                       ? nullptr
                       : reinterpret_cast<GetFinalPathNameByHandleAFunction>(
                             reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "GetFinalPathNameByHandleA")));
  if (finalPath == nullptr) return std::string();
  UniqueFileHandle handle(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::string();
  char buffer[2 * MAX_PATH];
  const DWORD length = finalPath(handle.Get(), buffer, sizeof buffer, 0);
  if (length == 0 || length >= sizeof buffer) return std::string();
  return std::string(buffer, length);
}

std::string LastPart(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

void RemoveSetupFolder(const std::string& folder) {
  const std::string bare = FolderPathForCreate(folder);
  if (bare.empty()) return;
  const DWORD attributes = GetFileAttributesA(bare.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  // A link put in the folder's place leads elsewhere: nothing is removed.
  // Windows marks links as reparse points; where a link does not show as one
  // (a host link under Wine), the path it resolves to ends in another name.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return;
  const std::string folderFinal = FinalPath(bare);
  if (!folderFinal.empty() && !SameTextIgnoringCase(LastPart(folderFinal), LastPart(bare))) return;

  const std::string inside = bare + "\\";
  WIN32_FIND_DATAA entry;
  UniqueFindHandle find(FindFirstFileA((inside + "*.*").c_str(), &entry));
  if (find) {
    do {
      // Subfolders are not entered, and links are left alone.
      if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      const std::string path = inside + entry.cFileName;
      // A file that resolves to somewhere else is a link: deleting it could
      // delete what it leads to.
      if (!folderFinal.empty()) {
        const std::string fileFinal = FinalPath(path);
        if (!fileFinal.empty() && !SameTextIgnoringCase(fileFinal, folderFinal + "\\" + entry.cFileName)) continue;
      }
      DeleteFileA(path.c_str());
    } while (FindNextFileA(find.Get(), &entry));
  }
  find.Reset();
  RemoveDirectoryA(bare.c_str());
}

}  // namespace qv
