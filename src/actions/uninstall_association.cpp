/*
 * Works out which registry entries to remove for one file association. The caller supplies the
 * reader, so nothing here touches the registry itself. Each of the two layouts is queued only
 * while its open command still starts programName from inside installFolder. The extension's own
 * entry is added only while it still names this class or program.
 */
#include "actions/uninstall_association.h"

#include "base/path.h"
#include "base/path_compare.h"

namespace qv {
namespace {

const char kFileExtsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.";

void Add(std::vector<RegistryRemoval>* removals, RegistryRemoval::What what, RegistryRoot root, const std::string& key,
         const std::string& value = std::string()) {
  removals->push_back({what, root, key, value});
}

}  // namespace

bool CommandRunsProgramIn(const std::string& command, const std::string& programName,
                          const std::string& installFolder) {
  // An unquoted command never matches: the program path has to be the first quoted part.
  if (command.size() < 2 || command[0] != '"') return false;
  const size_t close = command.find('"', 1);
  if (close == std::string::npos) return false;
  const std::string program = command.substr(1, close - 1);
  // For "\"C:\\App\\view.exe\" \"%1\"" the program is C:\App\view.exe, which is then checked with
  // PathInside and SamePath.
  return PathInside(program, installFolder) && SamePath(FileNamePart(program), programName);
}

std::vector<RegistryRemoval> AssociationRemovals(const std::string& extension, const std::string& programName,
                                                 const std::string& installFolder, const RegistryReader& read) {
  using What = RegistryRemoval::What;
  std::vector<RegistryRemoval> removals;
  const std::string dotExtension = "." + extension;

  // The application's own key with its open command, the class that carries
  // the type name, and the per-user choice.
  const std::string applicationKey = "Applications\\" + programName;
  if (CommandRunsProgramIn(read(RegistryRoot::ClassesRoot, applicationKey + "\\shell\\open\\command", ""), programName,
                           installFolder)) {
    // Within a layout, the value comes before its KeyIfEmpty entry, so the key is only removed
    // once that value is gone.
    Add(&removals, What::Key, RegistryRoot::ClassesRoot, applicationKey);
    // For extension "txt" the class is "txt_auto_file".
    const std::string className = extension + "_auto_file";
    if (SamePath(read(RegistryRoot::ClassesRoot, dotExtension, ""), className)) {
      Add(&removals, What::Value, RegistryRoot::ClassesRoot, dotExtension, "");
      Add(&removals, What::KeyIfEmpty, RegistryRoot::ClassesRoot, dotExtension);
      Add(&removals, What::Key, RegistryRoot::ClassesRoot, className);
    }
    const std::string fileExts = kFileExtsKey + extension;
    // The per-user choice is removed only while its Application value names this program.
    if (SamePath(read(RegistryRoot::CurrentUser, fileExts, "Application"), programName)) {
      Add(&removals, What::Value, RegistryRoot::CurrentUser, fileExts, "Application");
      Add(&removals, What::KeyIfEmpty, RegistryRoot::CurrentUser, fileExts);
    }
  }

  // The machine-wide class named after the program.
  const std::string classKey = "Software\\Classes\\" + programName;
  // This layout is checked on its own, so both layouts can add removals in one call.
  if (CommandRunsProgramIn(read(RegistryRoot::LocalMachine, classKey + "\\shell\\open\\command", ""), programName,
                           installFolder)) {
    Add(&removals, What::Key, RegistryRoot::LocalMachine, classKey);
    const std::string extensionKey = "Software\\Classes\\" + dotExtension;
    if (SamePath(read(RegistryRoot::LocalMachine, extensionKey, ""), programName)) {
      Add(&removals, What::Value, RegistryRoot::LocalMachine, extensionKey, "");
      Add(&removals, What::KeyIfEmpty, RegistryRoot::LocalMachine, extensionKey);
    }
  }
  return removals;
}

}  // namespace qv
