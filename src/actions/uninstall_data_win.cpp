/*
 * Writes the silent installation's uninstall entry under HKEY_LOCAL_MACHINE, passing every value
 * name to the journal first and logging each value it sets.
 */
#include <windows.h>

#include "actions/uninstall_data.h"
#include "platform/install_journal.h"
#include "platform/registry_strings_win.h"
#include "platform/run_log.h"
#include "platform/unique_handle_win.h"

namespace qv {

bool RegisterUninstall(const std::string& guid, const UninstallEntry& entry) {
  UniqueRegKey key;
  const std::string path = UninstallKeyPath(guid, entry.entryName);
  for (const IniValue& value : UninstallEntryValues(entry)) {
    // Every string and number name goes to the journal before the key is created, even when the
    // creation below fails.
    JournalRegistryWrite(RegistryRootNumber(HKEY_LOCAL_MACHINE), path, value.key);
  }
  for (const UninstallNumber& number : UninstallEntryNumbers(entry)) {
    JournalRegistryWrite(RegistryRootNumber(HKEY_LOCAL_MACHINE), path, number.name);
  }
  // RegCreateKeyA also opens an existing key; on failure no value is set.
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.Put()) != ERROR_SUCCESS) {
    LogStep("uninstall entry not made: HKEY_LOCAL_MACHINE\\" + path);
    return false;
  }
  for (const IniValue& value : UninstallEntryValues(entry)) {
    // Stored with the terminating zero, as the programs that read the list
    // expect of a REG_SZ value.
    (void)RegSetValueExA(key.Get(), value.key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.value.c_str()),
                         static_cast<DWORD>(value.value.size() + 1));
    LogStep("uninstall entry " + path + ": " + value.key + " = " + value.value);
  }
  for (const UninstallNumber& number : UninstallEntryNumbers(entry)) {
    // Copied into a DWORD so that exactly four bytes are stored.
    const DWORD data = number.value;
    (void)RegSetValueExA(key.Get(), number.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    LogStep("uninstall entry " + path + ": " + number.name + " = " + std::to_string(number.value));
  }
  // True once the key is open; the individual value writes are not checked.
  return true;
}

}  // namespace qv
