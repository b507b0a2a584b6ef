#pragma once
// The uninstaller's removal plan: what uninstall.dat asks for, checked by the
// rules of actions/uninstall_safety.h and put in the order of removal. The
// plan is data; the Windows side carries it out step by step.
//
// Order, and why:
//  1. the before-uninstall program (it may need the program's files);
//  2. the user tasks' records, last first, so each undoes a later task before
//     an earlier one; a component is unregistered while its file still exists,
//     so this comes before the builder's file list removes the files;
//  3. the start-menu links, then the start-menu folder when it is empty, and
//     the start-menu groups of earlier installations into the same folder
//     (records of kind 11) when they are empty;
//     the desktop link (when none is recorded, the program's link under its
//     usual name: an earlier installation into the same folder may have made
//     it). A link goes only while its target lies inside the installation
//     folder; a link to a web address only inside the program's own
//     start-menu group (or an earlier installation's, as recorded), as
//     nothing proves whose it is elsewhere;
//  4. the uninstall registry entry, while its uninstall command names this
//     uninstaller, and the previous-installation key, while it names this
//     installation folder;
//  5. the installed files; with "delete all", everything else in the
//     installation folder; the installed folders, innermost first, each when
//     empty; the installation folder when empty;
//  6. the after-uninstall program; when it lies inside the installation folder
//     it is removed after it has run, and the folder once more when empty.
// Anything refused is listed with its reason and left alone.
//
// In the restricted mode (actions/uninstall_trust.h: others can change
// uninstall.dat or the folders around it) the plan keeps only what lies
// inside the installation folder, the program's own start-menu group, the
// uninstall entry and the previous-installation key; programs, registry
// records, associations, component registrations, copied files elsewhere and
// links elsewhere are refused.
#include <string>
#include <vector>

#include "actions/uninstall_dat_reader.h"
#include "actions/uninstall_safety.h"
#include "platform/registry_strings.h"

namespace qv {

enum class UninstallStepKind {
  RunProgram,                     // path, parameters; wait for it to end
  DeleteFile,                     // path; a missing file is no failure
  RemoveEmptyFolder,              // path; only when empty, a missing folder is no failure
  RemoveFolderContents,           // path: every file and folder inside it (links not followed)
  DeleteRegistryValue,            // root, keyPath, valueName: the value, never the key
  DeleteRegistryKey,              // root, keyPath, with its subkeys
  DeleteRegistryKeyIfEmpty,       // root, keyPath: only when it holds neither values nor subkeys
  UnregisterComponent,            // path, via systemFolder + "regsvr32.exe" /u /s "path"
  RemoveAssociation,              // extension, programName: only while it points to this program
  DeleteLinkToInstallation,       // path: a shell link, only while its target lies inside the installation folder
                                  // (a web address: only when insideProgramGroup)
  DeleteUninstallEntry,           // keyPath under HKLM, only while its UninstallString names `path` (the uninstaller)
  DeletePreviousInstallationKey,  // keyPath under HKCU, only while its InstallDir names the installation folder
};

struct UninstallStep {
  UninstallStepKind kind = UninstallStepKind::DeleteFile;
  std::string path;
  std::string parameters;
  RegistryRoot root = RegistryRoot::CurrentUser;
  std::string keyPath;
  std::string valueName;
  std::string extension;
  std::string programName;
  std::string systemFolder;
  bool insideProgramGroup = false;  // a link inside the program's own start-menu group
  bool recorded = true;             // named by uninstall.dat; false for a link only looked for
};

struct RefusedEntry {
  std::string what;  // the text from uninstall.dat
  std::string reason;
};

struct UninstallPlan {
  std::vector<UninstallStep> steps;
  std::vector<RefusedEntry> refused;
  // The installation folder may be neither emptied nor removed (drive root,
  // system folder): the reason, or empty.
  std::string protectedFolderReason;
  bool restricted = false;  // planned in the restricted mode
};

// The previous-installation key the wizard writes (under HKEY_CURRENT_USER)
// and the uninstall entry (under HKEY_LOCAL_MACHINE) are named by a GUID or
// a link name: one key name, never a path.
bool IsSingleKeyName(const std::string& name);

// The program of group StartProg as a full path: taken as it is when full,
// else relative to the installation folder. Empty when it is not a plain path.
std::string UninstallProgramPath(const std::string& program, const std::string& installFolder);

// The plan for `data` on a system described by `folders`; `deleteAll` is the
// "delete all files" option (never honoured for a protected folder),
// `restricted` the restricted mode. When Settings.ProgDir does not name the
// installation folder the plan is empty and says why.
UninstallPlan PlanUninstall(const UninstallData& data, const UninstallFolders& folders, bool deleteAll,
                            bool restricted = false);

}  // namespace qv
