#pragma once
// The readings of setup.ini. Each reading opens the file at the run's
// setup.ini path with the run's one preference-file object, reads its groups
// in a fixed order into the run-time record and closes the file again, so no
// other preference file may be open across a call. Missing file, group or key
// give the defaults; values are taken as written (no validation). Integer
// flags keep their low 8 bits: 256 counts as 0.
#include <cstdint>
#include <string>

namespace qv {

class PreferenceFile;
struct RunRecord;

// Start-up reading, after the setup files are extracted: Settings (Language,
// ProgExe, Split), Info (Titel, Version, GUID, PrgSize, PrgFlag), Task
// (MutexString, trimmed), UserTask (the companion programs and the
// uninstaller's programs). Info.Titel and Info.Version must be read before the
// language texts are loaded.
void ReadStartupConfig(PreferenceFile& ini, RunRecord& record);

// Settings reading, for ApplySettings: Info (Web), Settings (DefaultDir with
// the previous installation folder as default, NoCopyExt), StartMenue
// (DefaultDir, ProgLink with Info.Titel as default), Task (Desktop, only when
// there is no previous desktop icon; ProgParameter, StartProg, Reboot,
// NoUninstall, RegisterUninstall, StartMenu, ScriptFile). Expects record.previousInstallDir and
// record.previousDesktopIcon to be set already. Fills record.config only; the
// settings values derived from it are ApplySettings' business.
void ReadSettingsConfig(PreferenceFile& ini, RunRecord& record);

// Install reading, in two steps around the extraction of the program files.
// The first opens setup.ini, reads Info (Date, Author, EMail) and leaves the
// file open; the second reads StartMenue.ProgLink with `linkDefault` (the
// author line of the step list) as default, stores it as the program link name
// too, and closes the file.
void ReadInstallInfo(PreferenceFile& ini, RunRecord& record);
void ReadInstallProgLink(PreferenceFile& ini, RunRecord& record, const std::string& linkDefault);

// Start-menu reading, for CreateStartMenuEntries: StartMenue (Help, URL, Exe,
// IUpdater, Unistall).
void ReadStartMenuConfig(PreferenceFile& ini, RunRecord& record);

// User-task reading, for RunUserTasks, which keeps setup.ini open while it
// walks the task lines (and reopens it after a task that edits another
// preference file). OpenUserTaskGroup opens setup.ini and selects UserTask;
// ReadUserTaskNumber reads Number (low 16 bits, signed; negative runs nothing)
// into record.config.userTaskNumber and returns it; ReadUserTaskLine reads
// "Task" + index from the selected group.
void OpenUserTaskGroup(PreferenceFile& ini, const RunRecord& record);
int16_t ReadUserTaskNumber(PreferenceFile& ini, RunRecord& record);
std::string ReadUserTaskLine(const PreferenceFile& ini, int index);

}  // namespace qv
