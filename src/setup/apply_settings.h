#pragma once
// The settings of a run, settled before the wizard's settings page is shown
// or the silent installation starts: the default installation folder, the
// start-menu folder name, the desktop-icon default and the task flags. A
// previous installation of the same package (found by its GUID under
// HKEY_CURRENT_USER) supplies the defaults unless the command line presets
// them.
//
// Portable: the registry and the folders come from a SystemFolders object, so
// the rules are tested with values chosen by the test.
#include <cstdint>
#include <string>

namespace qv {

class SystemFolders;
struct RunRecord;

// The previous-installation key under HKEY_CURRENT_USER and its three string
// values. The install sequence writes them; ApplySettings reads them back.
// "StartMenu" holds the start-menu folder name, relative to the current
// user's Programs folder, exactly as ApplySettings uses it.
std::string PreviousInstallationKey(const std::string& guid);  // "SOFTWARE\Quorvel\" + guid
extern const char kPreviousInstallDirValue[];                  // "InstallDir"
extern const char kPreviousStartMenuValue[];                   // "StartMenu"
extern const char kPreviousDesktopIconValue[];                 // "DesktopIcon"
// The version installed (Info.Version), named as the uninstall entry's value:
// the next installer's version decision reads it.
extern const char kPreviousVersionValue[];  // "DisplayVersion"

// The last folder name of Settings.DefaultDir, which the wizard appends to a
// folder the user picks: after the second "%" when the text holds exactly
// two, then the text after the last "\" (between the last two when it ends
// with one). "%ProgramFiles%\MyApp", "C:\Apps\MyApp\" and "MyApp" all give
// "MyApp"; "%ProgramFiles%" alone gives the empty text.
std::string ProgramFolderName(const std::string& defaultDir);

// The text before its first "." (all of it when it has none). Names derived
// from Settings.ProgExe: the start-menu folder name and the program link name
// when none is configured.
std::string NameBeforeFirstDot(const std::string& text);

// The extension of a file name (its text after the last "."), empty without
// one. "MyApp.EXE" gives "EXE".
std::string FileExtension(const std::string& fileName);
// True when the file's extension is "exe" in any letter case: only such a
// program gets the desktop option and can be started after the installation.
bool IsExeProgram(const std::string& fileName);

// Reads the previous-installation key and sets, from it, the command line and
// setup.ini (record.config), the settings values of the
// record: previous installation, homepage text, program folder name, default
// installation folder (expanded, relative to Program Files),
// extensions, start-menu folder name, program link name, desktop-icon
// default, program parameters, the start-program, reboot, no-uninstall and
// start-menu flags and the script file. The presets of /P and /S win over the
// previous installation, which wins over setup.ini. The window binding that
// follows in the wizard is not part of this.
void ApplySettings(RunRecord& record, const SystemFolders& system);

// Settings.Rollback: whether a failed or cancelled installation is put back.
// 0 never (what was written stays), 2 always (a failed first installation
// leaves nothing), 1 and any other value only over an earlier installation
// (`earlierInstallation`: the installation folder holds its uninstall.dat),
// so that a first installation behaves as it always has.
bool RollbackApplies(int32_t setting, bool earlierInstallation);

}  // namespace qv
