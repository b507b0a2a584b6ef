// Folders of the running Windows system.
#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "platform/folders.h"
#include "platform/install_journal.h"
#include "platform/registry_strings_win.h"

namespace qv {

namespace {

// A folder path written by a system call into a buffer of kFolderBuffer
// characters: the call returns the length without the terminating zero, 0 on
// failure, or the size it would need when the buffer is too small.
std::string FolderFromCall(DWORD length, const char* buffer) {
  if (length == 0 || length >= kFolderBuffer) return std::string();
  return std::string(buffer, length);
}

struct IdListDeleter {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

class WindowsFolders final : public SystemFolders {
 public:
  std::string CurrentFolder() const override {
    char buffer[kFolderBuffer];
    return FolderFromCall(GetCurrentDirectoryA(kFolderBuffer, buffer), buffer);
  }
  std::string SystemFolder() const override {
    char buffer[kFolderBuffer];
    return FolderFromCall(GetSystemDirectoryA(buffer, kFolderBuffer), buffer);
  }
  std::string WindowsFolder() const override {
    char buffer[kFolderBuffer];
    return FolderFromCall(GetWindowsDirectoryA(buffer, kFolderBuffer), buffer);
  }
  std::string TempFolder() const override {
    char buffer[kFolderBuffer];
    return FolderFromCall(GetTempPathA(kFolderBuffer, buffer), buffer);
  }
  std::string ShellFolder(int32_t code) const override {
    ITEMIDLIST* raw = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, code, &raw)) || raw == nullptr) return std::string();
    std::unique_ptr<ITEMIDLIST, IdListDeleter> list(raw);
    char buffer[MAX_PATH + 1] = {};
    if (!SHGetPathFromIDListA(list.get(), buffer)) return std::string();
    return std::string(buffer);
  }
  std::string RegistryString(RegistryRoot root, const std::string& keyPath,
                             const std::string& valueName) const override {
    return ReadRegistryString(root, keyPath, valueName);
  }
  std::string OpenCommand(RegistryRoot root, const std::string& keyPath) const override {
    // The open command may be longer than a plain registry string; it is read
    // into a heap buffer of its own size limit.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kToolCommandBuffer]);
    if (!buffer) return std::string();
    return ReadRegistryValueText(root, keyPath, std::string(), KEY_ALL_ACCESS, buffer.get(), kToolCommandBuffer);
  }
  bool VersionTest() const override { return qv::VersionTest(); }
};

}  // namespace

const SystemFolders& WindowsSystemFolders() {
  static const WindowsFolders folders;
  return folders;
}

std::string SpecialFolder(int32_t code) { return SpecialFolder(code, WindowsSystemFolders()); }

std::string ExpandFolderMacros(const std::string& path, bool relativeToProgramFiles) {
  return ExpandFolderMacros(path, relativeToProgramFiles, WindowsSystemFolders());
}

bool CreateFolderPath(const std::string& path) {
  // Created folder by folder rather than through the debug-help library's
  // MakeSureDirectoryPathExists: that library is not one the loader always
  // takes from the system folder, and the installer runs from folders such as
  // Downloads where a planted copy could sit beside it.
  for (const std::string& step : FolderPathSteps(path)) {
    DWORD attributes = GetFileAttributesA(step.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!CreateDirectoryA(step.c_str(), nullptr)) {
      attributes = GetFileAttributesA(step.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    } else {
      JournalFolderCreated(step);
    }
  }
  return true;
}

}  // namespace qv
