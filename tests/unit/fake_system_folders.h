/*
 * Stands in for SystemFolders with public fields that a test fills in. Each override returns the
 * matching field or map entry, and any lookup without an entry returns an empty string, so a test
 * sets only what it needs. The Set helpers write registry values under fixed key paths, and
 * Typical() builds a complete machine from them. ShellFolder alone records its calls, so a test
 * can check which codes were asked for and in what order.
 */
#pragma once
// A running system whose folders, registry strings and version the test chooses.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/folders.h"

namespace qv::testing {

class FakeSystemFolders final : public SystemFolders {
 public:
  std::string current, system, windows, temp;
  // Codes are used as given; the fake gives them no meaning beyond the map key.
  std::map<int32_t, std::string> shell;  // by code; missing codes fail
  // Keyed by root, key path and value name together, so the same value name under two keys or
  // roots is two separate entries.
  std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string> registry;
  // Open commands are keyed by root and key path only, with no value name.
  std::map<std::pair<RegistryRoot, std::string>, std::string> commands;
  bool versionTest = true;
  // mutable because ShellFolder is const yet must append each code it is asked for.
  mutable std::vector<int32_t> shellCalls;  // codes asked of the shell, in order

  std::string CurrentFolder() const override { return current; }
  std::string SystemFolder() const override { return system; }
  std::string WindowsFolder() const override { return windows; }
  std::string TempFolder() const override { return temp; }
  std::string ShellFolder(int32_t code) const override {
    shellCalls.push_back(code);
    auto it = shell.find(code);
    return it == shell.end() ? std::string() : it->second;
  }
  std::string RegistryString(RegistryRoot root, const std::string& keyPath,
                             const std::string& valueName) const override {
    auto it = registry.find({root, keyPath, valueName});
    return it == registry.end() ? std::string() : it->second;
  }
  std::string OpenCommand(RegistryRoot root, const std::string& keyPath) const override {
    auto it = commands.find({root, keyPath});
    return it == commands.end() ? std::string() : it->second;
  }
  bool VersionTest() const override { return versionTest; }

  void SetProgramFiles(const std::string& value) {
    registry[{RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"}] = value;
  }
  void SetCommonFiles(const std::string& value) {
    registry[{RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir"}] = value;
  }
  // The product name becomes part of the current-user key path, so each product gets its own BIN
  // entry.
  void SetIonicWindBin(const std::string& product, const std::string& value) {
    registry[{RegistryRoot::CurrentUser, "Software\\IonicWind\\" + product + "\\PATHS", "BIN"}] = value;
  }

  // A typical machine.
  static FakeSystemFolders Typical() {
    // Only temp ends with a separator here, and shell codes not set below return an empty string.
    FakeSystemFolders f;
    f.current = "C:\\Work";
    f.system = "C:\\WINDOWS\\system32";
    f.windows = "C:\\WINDOWS";
    f.temp = "C:\\Temp\\";
    f.shell[0] = "C:\\Users\\ann\\Desktop";
    f.shell[2] = "C:\\Users\\ann\\Start Menu\\Programs";
    f.shell[5] = "C:\\Users\\ann\\Documents";
    f.shell[7] = "C:\\Users\\ann\\Start Menu\\Programs\\Startup";
    f.shell[20] = "C:\\WINDOWS\\Fonts";
    f.shell[26] = "C:\\Users\\ann\\AppData";
    f.SetProgramFiles("C:\\Program Files");
    f.SetCommonFiles("C:\\Program Files\\Common Files");
    f.SetIonicWindBin("Aurora", "D:\\Tools\\Aurora\\bin");
    f.SetIonicWindBin("Emergence BASIC", "D:\\EB\\bin");
    f.commands[{RegistryRoot::ClassesRoot, "Applications\\PureBasic.exe\\shell\\open\\command"}] =
        "\"C:\\PB\\PureBasic.exe\" \"%1\"";
    return f;
  }
};

}  // namespace qv::testing
