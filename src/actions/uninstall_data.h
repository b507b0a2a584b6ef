#pragma once
// What the separate uninstaller learns about an installation: uninstall.dat
// in the installation folder, and (silent installations only) an entry in the
// system's list of installed programs.
//
// uninstall.dat is a preference file. The package normally brings a first
// version made by the builder (its own Settings keys and its file lists);
// WriteUninstallData extends that file in place: it replaces the keys it
// writes, adds new keys at the end of their group and missing groups at the
// end of the file, and leaves every other line alone. The groups, keys, their
// order and defaults are the uninstaller's interface, one table for all who
// read or write the file: setup/uninstall_dat_keys.def.
//
// A Task key above Number from an earlier installation survives; the
// uninstaller goes by Number.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class PreferenceFile;
struct RunRecord;
struct TextTable;

struct IniValue {
  std::string key;
  std::string value;
};
struct IniGroupValues {
  std::string name;
  std::vector<IniValue> values;
};

// The program link name recorded for the uninstaller: StartMenue.ProgLink, or
// when that is empty the part of Settings.ProgExe before its first ".". The
// record keeps the changed name for the rest of the run.
void ApplyProgramLinkDefault(RunRecord& record);

// The groups of uninstall.dat with their values, in writing order. Uses the
// installation folder, Settings.ProgExe, Info.GUID, the program link name,
// the start-menu folder (empty when none was set up), the desktop link path,
// the administrator-login mark, StartMenue.Exe as CreateStartMenuEntries read
// it, the uninstaller's programs, the uninstall records and the texts.
std::vector<IniGroupValues> UninstallDataGroups(const RunRecord& record, const TextTable& texts);

// Applies the program link default, then opens installation folder +
// "uninstall.dat" in `ini` (created when missing), writes the groups of
// UninstallDataGroups and closes it. No message, no result.
void WriteUninstallData(PreferenceFile& ini, RunRecord& record, const TextTable& texts);

// The uninstall registry entry under HKEY_LOCAL_MACHINE: what the system's
// list of installed programs shows, and what package managers and
// administrators read to find an installation and remove it unattended.
struct UninstallEntry {
  std::string entryName;  // used when Info.GUID is empty
  std::string displayName;
  std::string publisher;
  std::string aboutAddress;
  std::string contact;
  std::string displayIcon;
  std::string uninstallCommand;       // the quoted uninstaller
  std::string displayVersion;         // Info.Version
  std::string installLocation;        // the installation folder
  std::string quietUninstallCommand;  // the quoted uninstaller with its unattended switch
  uint32_t estimatedSizeKb = 0;       // the program files, in KB (rounded up)
};
extern const char kUninstallKeyRoot[];  // "Software\Microsoft\Windows\CurrentVersion\Uninstall\"
// The uninstaller's switch that removes without a window (QuietUninstallString).
extern const char kUninstallUnattendedSwitch[];  // "/UNATTENDED"

// The entry the silent installation registers: named after StartMenue.ProgLink,
// displayed as Info.Titel, two spaces, Info.Version, with Info.Web as its
// address; the publisher is Info.Publisher, else Info.Author; the icon is the
// program when it is an ".exe", else the uninstaller; the uninstall commands
// are installation folder + "uninstall.exe" in double quotes (without, a
// folder with blanks would be read as a program "C:\Program"), the quiet one
// followed by " /UNATTENDED"; the size is record.programFilesBytes in KB.
UninstallEntry SilentUninstallEntry(const RunRecord& record);
// The key path: kUninstallKeyRoot + (guid when not empty, else entryName).
std::string UninstallKeyPath(const std::string& guid, const std::string& entryName);
// The REG_SZ values in writing order: DisplayName, DisplayIcon, Publisher,
// URLInfoAbout, HelpLink (the same address), Contact, UninstallString, then
// DisplayVersion, InstallLocation and QuietUninstallString when they are not
// empty.
std::vector<IniValue> UninstallEntryValues(const UninstallEntry& entry);
// A REG_DWORD value of the entry.
struct UninstallNumber {
  const char* name;
  uint32_t value;
};
// EstimatedSize (KB), NoModify 1 and NoRepair 1: the list of installed
// programs offers neither a change nor a repair, which the uninstaller cannot
// do.
std::vector<UninstallNumber> UninstallEntryNumbers(const UninstallEntry& entry);
// Every value name that RegisterUninstall may write, for the uninstaller that
// removes the entry.
std::vector<std::string> UninstallEntryValueNames();

// Windows builds only (uninstall_data_win.cpp). Creates or opens the key and
// sets the seven values, each with its terminating zero. True when the key
// was created or opened, false when it could not be (then nothing is written).
bool RegisterUninstall(const std::string& guid, const UninstallEntry& entry);

}  // namespace qv
