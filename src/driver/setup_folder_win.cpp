#include "driver/setup_folder_win.h"

#include <windows.h>

#include "package/admin_login.h"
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

void RemoveSetupFolder(const std::string& folder) {
  const std::string bare = FolderPathForCreate(folder);
  if (bare.empty()) return;
  const DWORD attributes = GetFileAttributesA(bare.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  // A link put in the folder's place leads elsewhere: nothing behind it is
  // deleted, only the link itself is removed.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    const std::string inside = bare + "\\";
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA((inside + "*.*").c_str(), &entry));
    if (find) {
      do {
        // Subfolders are not entered, and links are left alone.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        DeleteFileA((inside + entry.cFileName).c_str());
      } while (FindNextFileA(find.Get(), &entry));
    }
  }
  RemoveDirectoryA(bare.c_str());
}

}  // namespace qv
