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

// Binds the window to the record, in this order: the homepage link (hidden
// without a homepage), the start-menu controls (hidden without
// Task.StartMenu), the installation folder field, the start-menu folder
// (`userProgramsFolder`, the current user's Programs folder with its "\",
// followed by the start-menu folder name with a "\") and its field, the
// desktop option (hidden for a program that is no ".exe"), and the disk-space
// line. Sets record.startMenuFolder.
void BindSettingsPage(WindowServices& ui, RunRecord& record, const TextTable& texts,
                      const std::string& userProgramsFolder);

}  // namespace qv
