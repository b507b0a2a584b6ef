#pragma once
// The ways to start the installed program: up to six links in the start-menu
// folder, one link on the desktop, and the internet updater's language file.
//
// Which links there are, and every field of each, is decided portably
// (StartMenuLinks, DesktopLink) so that it can be tested anywhere; the
// Create... operations make them on the running system. The link files'
// names are recorded in uninstall.dat as well (StartMenuLinkFiles), so the
// two sides share one rule.
#include <string>
#include <vector>

#include "actions/user_tasks.h"

namespace qv {

struct RunRecord;
struct TextTable;

// The homepage link's icon. A fixed path, whatever the Windows folder is: the
// shell finds url.dll there on every system the installer supports.
extern const char kUrlDllIcon[];            // "C:\WINDOWS\system32\url.dll"
extern const char kUpdaterProgram[];        // "qvIUpdater.exe"
extern const char kUninstallProgram[];      // "Uninstall.exe"
extern const char kUpdaterLanguageFolder[]; // "qvIUpd\"
extern const char kUpdaterLanguageFile[];   // "qvIUpd\qvIUpdater.lng"

// StartMenue.Exe: its file name is the last path component (after the last
// "\" or "/"), without a leading double quote and up to a following one; its
// folder part is everything up to and including the last "\" or "/", without
// a leading double quote (empty when there is no separator).
std::string AdditionalProgramFileName(const std::string& exe);
std::string AdditionalProgramFolder(const std::string& exe);

// The six start-menu link files, whether or not each is created. S is the
// start-menu folder (with its "\", or empty); every name ends in ".lnk".
struct StartMenuLinkFiles {
  std::string program;     // S + program link name
  std::string addExe;      // S + file name of StartMenue.Exe up to its first "."
  std::string help;        // S + Trim(Install.Help)
  std::string homepage;    // S + Trim(Install.Homepage)
  std::string iUpdater;    // S + Trim(StartMenu.IUpdater)
  std::string uninstall;   // S + Trim(Install.Uninstall)
};
StartMenuLinkFiles StartMenuLinkFilesOf(const std::string& startMenuFolder, const std::string& programLinkName,
                                        const std::string& exe, const TextTable& texts);

// The links CreateStartMenuEntries makes, in creation order, from the record's
// start-menu folder, installation folder, program link name, Settings.ProgExe,
// Task.ProgParameter and the StartMenue values (Help, URL, Exe, IUpdater,
// Unistall) already read into record.config. Each has show command 1, no
// description and hotkey 0.
std::vector<ShellLinkRequest> StartMenuLinks(const RunRecord& record, const TextTable& texts);

// The desktop link: `desktopFolder` (with its "\") + program link name + ".lnk".
ShellLinkRequest DesktopLink(const RunRecord& record, const std::string& desktopFolder);

// The updater's language file in the setup folder: the chosen language file's
// name up to its first ".", then ".upd".
std::string UpdaterLanguageSource(const std::string& setupFolder, const std::string& languageFile);

// Windows builds only (start_menu_entries_win.cpp). Nothing here shows a
// message; a link or copy that fails is simply missing.
//
// Creates the start-menu folder when it does not exist, then the links of
// StartMenuLinks; notes the StartMenue.Exe it used in record.startMenuExe.
void CreateStartMenuEntries(RunRecord& record, const TextTable& texts);
// Creates the desktop link and returns its link file path.
std::string CreateDesktopLink(const RunRecord& record);
// Copies the updater's language file to installation folder + "qvIUpd\qvIUpdater.lng"
// when the setup folder holds one.
void CopyUpdaterLanguage(const RunRecord& record);

}  // namespace qv
