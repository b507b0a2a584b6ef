#include "platform/system_win.h"

#include <vector>

namespace qv {

namespace {

using GetLongPathNameAFunction = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);

}  // namespace

std::string TempFolderLongForm() {
  char shortForm[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof shortForm, shortForm);
  if (length == 0 || length >= sizeof shortForm) return std::string();
  std::string folder(shortForm, length);
  // Looked up by name: the oldest systems lack it, and then the short form stays.
  HMODULE kernel32 = GetModuleHandleA("Kernel32.DLL");
  auto getLongPathName = kernel32 == nullptr ? nullptr
                                             : reinterpret_cast<GetLongPathNameAFunction>(reinterpret_cast<void (*)()>(
                                                   GetProcAddress(kernel32, "GetLongPathNameA")));
  if (getLongPathName != nullptr) {
    char longForm[MAX_PATH + 1];
    const DWORD longLength = getLongPathName(folder.c_str(), longForm, sizeof longForm);
    if (longLength != 0 && longLength < sizeof longForm) folder.assign(longForm, longLength);
  }
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string ModuleFileName(HMODULE module) {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A name cut off at the limit is no path to this program; treat it as unknown.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(path, length);
}

std::string FolderOfPath(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

bool SetEnvironmentText(const char* name, const std::string& value) {
  return SetEnvironmentVariableA(name, value.c_str()) != 0;
}

std::string EnvironmentText(const char* name) {
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0) return std::string();
  std::vector<char> value(needed);
  const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
  if (length == 0 || length >= needed) return std::string();
  return std::string(value.data(), length);
}

}  // namespace qv
