/*
 * Resolves folder codes to system folder paths, expands the folder macros of setup.ini paths, and
 * splits a path into the folders that must exist for it. Every lookup goes through a SystemFolders
 * object: ResolveFolder picks a system call, a registry value or a derived folder for each code,
 * and SpecialFolder adds the trailing backslash that the macro table and ExpandFolderMacros rely
 * on. ToolFolder reads the tool's open command from one of three registry places and cuts it down
 * with ToolFolderFromCommand.
 */
#include "platform/folders.h"

#include <algorithm>
#include <iterator>

#include "base/path.h"
#include "base/text.h"

namespace qv {

namespace {

const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kToolCommandKey[] = "PureBasic.exe\\shell\\open\\command";

std::string ProgramFilesValue(const SystemFolders& system) {
  return system.RegistryString(RegistryRoot::LocalMachine, kCurrentVersionKey, "ProgramFilesDir");
}

// The product folder of an IonicWind tool: its "BIN" value names the "bin"
// subfolder, so cutting the last three characters leaves the product folder
// with its backslash.
std::string IonicWindFolder(const SystemFolders& system, const char* product, const char* fallbackFolder) {
  const std::string bin = system.RegistryString(RegistryRoot::CurrentUser,
                                                std::string("Software\\IonicWind\\") + product + "\\PATHS", "BIN");
  // Without the registry value, the folder is taken as the fallback folder inside the raw Program
  // Files folder.
  if (bin.empty()) return ProgramFilesValue(system) + fallbackFolder;
  return bin.substr(0, bin.size() >= 3 ? bin.size() - 3 : 0);
}

std::string ToolFolder(const SystemFolders& system) {
  std::string folder;
  // When VersionTest holds, the per-machine classes key is tried first and the per-user one only
  // if the first gives no folder.
  if (system.VersionTest()) {
    folder = ToolFolderFromCommand(
        system.OpenCommand(RegistryRoot::ClassesRoot, std::string("Applications\\") + kToolCommandKey));
    if (folder.empty()) {
      folder = ToolFolderFromCommand(
          system.OpenCommand(RegistryRoot::CurrentUser, std::string("Software\\Classes\\") + kToolCommandKey));
    }
  } else {
    folder = ToolFolderFromCommand(
        system.OpenCommand(RegistryRoot::LocalMachine, std::string("Software\\Classes\\") + kToolCommandKey));
  }
  return folder;
}

std::string ResolveFolder(int32_t code, const SystemFolders& system) {
  switch (code) {
    case -1: return system.CurrentFolder();
    case -2: return system.SystemFolder();
    case -3: return system.WindowsFolder();
    case -4: return system.TempFolder();
    // Built on SpecialFolder rather than ResolveFolder so that code 26's folder ends with a
    // backslash before the subfolders are appended.
    case -5: return SpecialFolder(26, system) + "Microsoft\\Internet Explorer\\Quick Launch\\";
    case -6: return ProgramFilesValue(system);
    case 43: return system.RegistryString(RegistryRoot::LocalMachine, kCurrentVersionKey, "CommonFilesDir");
    case -7: return ToolFolder(system);
    case -9: return IonicWindFolder(system, "Aurora", "\\Aurora\\");
    case -10: return IonicWindFolder(system, "Emergence BASIC", "\\EBDev\\");
    // Every code not listed is passed to the shell unchanged.
    default: return system.ShellFolder(code);
  }
}

// Replaced in this order; a replacement may itself hold a later macro.
const FolderMacro kFolderMacros[] = {
    {"%ProgramFiles%", -6}, {"%Windows%", -3}, {"%System%", -2},      {"%CommonFiles%", 43},
    {"%AppData%", 26},      {"%StartUp%", 7},  {"%QuickLaunch%", -5}, {"%MyDocuments%", 5},
    {"%PureBasic%", -7},    {"%Fonts%", 20},   {"%Emergency%", -10},  {"%Aurora%", -9},
};

}  // namespace

const FolderMacro* FolderMacros(size_t* count) {
  *count = std::size(kFolderMacros);
  return kFolderMacros;
}

std::string SpecialFolder(int32_t code, const SystemFolders& system) {
  std::string folder = ResolveFolder(code, system);
  // An empty answer stays empty, so "no such folder" is never turned into a lone "\".
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

std::string ToolFolderFromCommand(const std::string& command) {
  std::string text = command;
  const size_t argument = text.find("%1");
  // Keeps the "%" itself. For "\"C:\PB\PureBasic.exe\" \"%1\"", the scan starts after the leading
  // quote and stops at the last backslash, giving "C:\PB\".
  if (argument != std::string::npos) text.resize(argument + 1);
  size_t begin = (!text.empty() && text[0] == '"') ? 1 : 0;
  size_t end = begin;  // one past the last separator seen
  // A "|" ends the scan, so separators after it are ignored.
  for (size_t i = begin; i < text.size() && text[i] != '|'; ++i) {
    if (text[i] == '\\' || text[i] == '/') end = i + 1;
  }
  return text.substr(begin, end - begin);
}

std::string ExpandFolderMacros(const std::string& path, bool relativeToProgramFiles, const SystemFolders& system) {
  // Checked before the Program Files rule, so "C:\App" stays as it is even with
  // relativeToProgramFiles set.
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return path;
  // For example "App\Data" becomes the Program Files folder followed by "App\Data". One "%" still
  // counts as no macro.
  if (std::count(path.begin(), path.end(), '%') < 2 && relativeToProgramFiles) return SpecialFolder(-6, system) + path;
  std::string result = path;
  for (const FolderMacro& macro : kFolderMacros) {
    // Every folder is looked up, whether or not its macro occurs.
    result = ReplaceAll(result, macro.name, SpecialFolder(macro.code, system));
  }
  return result;
}

std::vector<std::string> FolderPathSteps(const std::string& path) {
  const std::string full = AddBackslash(path);
  size_t first = 0;  // the first "\" that ends a folder to create
  if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') {
    // \\server\share\ : neither the server nor the share can be created.
    size_t server = full.find('\\', 2);
    size_t share = server == std::string::npos ? std::string::npos : full.find('\\', server + 1);
    // With no backslash after the share name, nothing is left to create.
    first = share == std::string::npos ? full.size() : share + 1;
  } else if (full.size() >= 2 && full[1] == ':') {
    first = 2;  // "C:" itself
    if (full.size() >= 3 && full[2] == '\\') first = 3;
  } else if (full[0] == '\\') {
    first = 1;  // the root of the current drive
  }
  std::vector<std::string> steps;
  // For "C:\A\B" the full path is "C:\A\B\" and the start is 3, giving "C:\A" and then "C:\A\B".
  // For "\\srv\sh\x", the start is 9 and the only step is "\\srv\sh\x".
  for (size_t i = full.find('\\', first); i != std::string::npos; i = full.find('\\', i + 1)) {
    if (i == 0 || full[i - 1] == '\\') continue;  // doubled backslash: same folder again
    steps.push_back(full.substr(0, i));
  }
  return steps;
}

}  // namespace qv
