#pragma once
// The binding of the settings page: after ApplySettings has settled the run's
// choices, they become the initial state of the wizard's controls (the
// installation folder, the start-menu folder, the desktop option, the homepage
// link and the disk-space line of the install page). The user's edits change
// the controls only; the page flow reads them when the user moves on.
#include <string>

namespace qv {

class WindowServices;
struct RunRecord;
struct TextTable;

// The extension of a file name (its text after the last "."), empty without
// one. "MyApp.EXE" gives "EXE".
std::string FileExtension(const std::string& fileName);
// True when the file's extension is "exe" in any letter case: only such a
// program gets the desktop option and can be started after the installation.
bool IsExeProgram(const std::string& fileName);

// Binds the window to the record, in this order: the homepage link (hidden
// without a homepage), the start-menu controls (hidden without
// Task.StartMenu), the start-program flag (cleared by a reboot), the
// installation folder field, the start-menu folder name (Settings.ProgExe up
// to its first "." when none is set), the start-menu folder
// (`userProgramsFolder`, the current user's Programs folder with its "\",
// followed by the name with a "\") and its field, the desktop option, the
// non-program rule (no desktop option and no program start), and the
// disk-space line. Sets record.startMenuName, record.startMenuFolder and
// record.startProgram.
void BindSettingsPage(WindowServices& ui, RunRecord& record, const TextTable& texts,
                      const std::string& userProgramsFolder);

}  // namespace qv
