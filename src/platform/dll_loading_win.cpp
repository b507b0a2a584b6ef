#include "platform/dll_loading_win.h"

#include <cstring>
#include <string>

namespace qv {

namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryAFunction = BOOL(WINAPI*)(LPCSTR);

// Functions that not every supported system has are looked up at run time,
// so that the program still starts where they are missing.
template <typename Function>
Function Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  if (kernel32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(kernel32, name)));
}

// Where SetDefaultDllDirectories exists, LoadLibraryExA also knows the
// LOAD_LIBRARY_SEARCH_* flags (both came with the same system update).
bool HasSearchFlags() {
  return Kernel32Function<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories") != nullptr;
}

std::string SystemFolder() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string path(folder, length);
  if (path.back() != '\\') path += '\\';
  return path;
}

}  // namespace

bool RestrictDllSearchToSystem() {
  if (auto setDefault = Kernel32Function<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories")) {
    if (setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  }
  // Older systems: at least the current folder leaves the search order.
  if (auto setDirectory = Kernel32Function<SetDllDirectoryAFunction>("SetDllDirectoryA")) setDirectory("");
  return false;
}

UniqueModule LoadSystemLibrary(const char* name) {
  if (name == nullptr || *name == 0 || std::strpbrk(name, "\\/:") != nullptr) return UniqueModule();
  const std::string folder = SystemFolder();
  if (folder.empty()) return UniqueModule();
  const std::string path = folder + name;
  // The library's own imports are looked for in the system folder as well:
  // with the search flags where the system has them, else by the search order
  // that starts in the folder of the library being loaded.
  const DWORD flags = HasSearchFlags() ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH;
  return UniqueModule(LoadLibraryExA(path.c_str(), nullptr, flags));
}

const std::vector<const char*>& PreloadedLibraryNames() {
  // Libraries that the system's own DLLs load by bare name for a GUI program:
  // visual styles and desktop composition (comctl32, user32), the COM
  // catalogue and the shell's property system (ole32, shell32), accessibility,
  // the user profile and crypto helpers of advapi32, and application
  // compatibility. None of them is on every system's list of known DLLs.
  static const std::vector<const char*> names = {
      "uxtheme.dll", "dwmapi.dll",  "clbcatq.dll",  "propsys.dll", "oleacc.dll",
      "userenv.dll", "profapi.dll", "cryptbase.dll", "apphelp.dll", "version.dll",
  };
  return names;
}

std::vector<UniqueModule> PreloadSystemLibraries() {
  std::vector<UniqueModule> modules;
  for (const char* name : PreloadedLibraryNames()) {
    UniqueModule module = LoadSystemLibrary(name);
    if (module) modules.push_back(std::move(module));
  }
  return modules;
}

}  // namespace qv
