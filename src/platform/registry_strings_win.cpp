// The registry operations on the ANSI registry API. Every key is owned by a
// UniqueRegKey, so it is closed on each path.
#include <windows.h>

#include <algorithm>

#include "platform/install_journal.h"
#include "platform/registry_strings.h"
#include "platform/registry_strings_win.h"
#include "platform/run_log.h"
#include "platform/unique_handle_win.h"

namespace qv {

HKEY RegistryRootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
  }
  return HKEY_CURRENT_USER;
}

std::string ReadRegistryValueText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                  REGSAM access, char* buffer, size_t capacity) {
  UniqueRegKey key;
  if (RegOpenKeyExA(RegistryRootKey(root), keyPath.c_str(), 0, access, key.Put()) != ERROR_SUCCESS) {
    return std::string();
  }
  DWORD size = static_cast<DWORD>(capacity);
  // A value that does not fit, terminating zero included, fails with
  // ERROR_MORE_DATA and reads as absent.
  if (RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    return std::string();
  }
  return RegistryBytesToText(buffer, std::min<size_t>(size, capacity));
}

std::string ReadRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName) {
  char buffer[kRegistryStringBuffer];
  return ReadRegistryValueText(root, keyPath, valueName, KEY_READ, buffer, sizeof buffer);
}

RegistryWriteResult WriteRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                        const std::string& text) {
  JournalRegistryWrite(RegistryRootNumber(RegistryRootKey(root)), keyPath, valueName);
  UniqueRegKey key;
  if (RegCreateKeyA(RegistryRootKey(root), keyPath.c_str(), key.Put()) != ERROR_SUCCESS) {
    LogStep("registry key not made: " + keyPath);
    return kRegistryKeyFailed;
  }
  if (text.size() >= MAXDWORD) return kRegistryValueFailed;
  // The terminating zero is stored with the text.
  const DWORD size = static_cast<DWORD>(text.size() + 1);
  if (RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), size) !=
      ERROR_SUCCESS) {
    LogStep("registry value not written: " + keyPath + " \\ " + valueName);
    return kRegistryValueFailed;
  }
  LogStep("registry value: " + keyPath + " \\ " + (valueName.empty() ? "(default)" : valueName) + " = " + text);
  return kRegistryWritten;
}

}  // namespace qv
