/*
 * Builds what the uninstaller learns about an installation: the uninstall.dat groups, written over
 * what the installation folder's file already holds, and the registry entry of a silent
 * installation with its string and number values. ApplyProgramLinkDefault has to run before the
 * groups or the entry are built, since both read programLinkName; WriteUninstallData calls it
 * first. UninstallEntryValueNames reuses the value builders, so it lists exactly the names they
 * can produce.
 */
#include "actions/uninstall_data.h"

#include <initializer_list>
#include <utility>

#include "actions/start_menu_entries.h"
#include "platform/ini_file.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "setup/uninstall_dat_keys.h"

namespace qv {

const char kUninstallKeyRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kUninstallUnattendedSwitch[] = "/UNATTENDED";

void ApplyProgramLinkDefault(RunRecord& record) {
  if (!record.programLinkName.empty()) return;
  // For example, progExe "viewer.exe" gives "viewer"; the name written back into the record is
  // what later steps see.
  record.programLinkName = NameBeforeFirstDot(record.config.progExe);
}

std::vector<IniGroupValues> UninstallDataGroups(const RunRecord& record, const TextTable& texts) {
  const SetupConfig& c = record.config;
  const StartMenuLinkFiles links =
      StartMenuLinkFilesOf(record.startMenuFolder, record.programLinkName, record.startMenuExe, texts);
  const UninstallerTexts& u = texts.uninstaller;

  using Key = UninstallDatKey;
  // One group of the table, its keys in the order given.
  auto group = [](Key first, std::initializer_list<std::pair<Key, std::string>> values) {
    IniGroupValues result{GroupOf(first), {}};
    for (const auto& [key, value] : values) result.values.push_back({KeyOf(key), value});
    return result;
  };
  std::vector<IniGroupValues> groups = {
      group(Key::kProgDir, {{Key::kProgDir, record.installFolder},
                            {Key::kProgExe, c.progExe},
                            {Key::kGuid, c.guid},
                            {Key::kProgLink, record.programLinkName},
                            {Key::kStartMenu, record.startMenuFolder},
                            {Key::kDesktopIcon, record.desktopLinkPath},
                            {Key::kLoginAdmin, record.administratorLogin != 0 ? "1" : "0"}}),
      group(Key::kTitel,
            {{Key::kTitel, u.windowTitle},
             {Key::kMsg, u.removalMessage},
             {Key::kVersion, u.versionLabel},
             {Key::kUninstInfo, u.programPrompt},
             {Key::kDelAll, u.deleteAllOption},
             {Key::kError, u.removalImpossible},
             {Key::kMutex, texts.requester.runningWarningMessage + "|" + texts.requester.runningWarningHint},
             {Key::kStatus, u.removalCompleted},
             {Key::kLogon, texts.loginAdmin.windowTitle},
             {Key::kUser, texts.loginAdmin.userLabel},
             {Key::kPassword, texts.loginAdmin.passwordLabel},
             {Key::kRqTitel, texts.requester.loginErrorTitle},
             {Key::kRqMsg, texts.requester.loginErrorMessage},
             {Key::kOk, u.okButton},
             {Key::kCancel, u.cancelButton},
             {Key::kReady, u.readyStatus},
             {Key::kLogin, texts.buttons.login}}),
      group(Key::kLinkProgram, {{Key::kLinkProgram, links.program},
                                {Key::kLinkAddExe, links.addExe},
                                {Key::kLinkHelp, links.help},
                                {Key::kLinkHomepage, links.homepage},
                                {Key::kLinkIUpdater, links.iUpdater},
                                {Key::kLinkUninstall, links.uninstall}}),
      group(Key::kBeforeUninst, {{Key::kBeforeUninst, c.uninst1Prog},
                                 {Key::kBeforeParam, c.uninst1Param},
                                 {Key::kAfterUninst, c.uninst2Prog},
                                 {Key::kAfterParam, c.uninst2Param}}),
  };

  // Number equals the record count and Task1..TaskN follow. For example, three records give
  // Number=3 and Task1, Task2, Task3; a Task4 left from an earlier file stays, but the reader
  // stops at Number.
  IniGroupValues tasks{GroupOf(Key::kRecordCount),
                       {{KeyOf(Key::kRecordCount), std::to_string(record.uninstallRecords.size())}}};
  for (size_t i = 0; i < record.uninstallRecords.size(); ++i) {
    tasks.values.push_back({NumberedKey(Key::kTask, i + 1), record.uninstallRecords[i]});
  }
  groups.push_back(std::move(tasks));
  return groups;
}

void WriteUninstallData(PreferenceFile& ini, RunRecord& record, const TextTable& texts) {
  ApplyProgramLinkDefault(record);
  // The file the package brought is extended, never truncated first: the
  // builder's file lists in it are what the uninstaller removes.
  ini.OpenIniFile(record.installFolder + kUninstallDatFileName);
  for (const IniGroupValues& group : UninstallDataGroups(record, texts)) {
    // Each group is selected before its keys are written, in the order UninstallDataGroups
    // returns.
    ini.SelectIniGroup(group.name);
    for (const IniValue& value : group.values) ini.WriteIniString(value.key, value.value);
  }
  ini.CloseIniFile();
}

UninstallEntry SilentUninstallEntry(const RunRecord& record) {
  const SetupConfig& c = record.config;
  UninstallEntry entry;
  entry.entryName = record.programLinkName;
  entry.displayName = c.titel + "  " + c.version;
  entry.publisher = c.publisher.empty() ? c.author : c.publisher;
  entry.aboutAddress = c.web;
  const std::string uninstaller = record.installFolder + "uninstall.exe";
  // The icon names the program only when IsExeProgram accepts progExe; otherwise it is the
  // uninstaller's own icon.
  entry.displayIcon = IsExeProgram(c.progExe) ? record.installFolder + c.progExe : uninstaller;
  entry.uninstallCommand = "\"" + uninstaller + "\"";
  entry.quietUninstallCommand = entry.uninstallCommand + " " + kUninstallUnattendedSwitch;
  entry.displayVersion = c.version;
  entry.installLocation = record.installFolder;
  // Rounds up to whole KB: 0 bytes give 0, 1 or 1024 bytes give 1, and 1025 bytes give 2. The
  // result is capped at UINT32_MAX to fit the DWORD value.
  const uint64_t kb = (record.programFilesBytes + 1023) / 1024;
  entry.estimatedSizeKb = kb > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kb);
  return entry;
}

std::string UninstallKeyPath(const std::string& guid, const std::string& entryName) {
  // An empty guid falls back to entryName; for example, guid "" and entryName "Viewer" give the
  // root followed by "Viewer".
  return kUninstallKeyRoot + (guid.empty() ? entryName : guid);
}

std::vector<IniValue> UninstallEntryValues(const UninstallEntry& entry) {
  // Contact is always written, even when empty, so these seven values appear in every entry.
  std::vector<IniValue> values = {
      {"DisplayName", entry.displayName},         {"DisplayIcon", entry.displayIcon}, {"Publisher", entry.publisher},
      {"URLInfoAbout", entry.aboutAddress},       {"HelpLink", entry.aboutAddress},   {"Contact", entry.contact},
      {"UninstallString", entry.uninstallCommand}};
  // The three optional values are left out when empty, so an entry has between seven and ten
  // strings.
  if (!entry.displayVersion.empty()) values.push_back({"DisplayVersion", entry.displayVersion});
  if (!entry.installLocation.empty()) values.push_back({"InstallLocation", entry.installLocation});
  if (!entry.quietUninstallCommand.empty()) values.push_back({"QuietUninstallString", entry.quietUninstallCommand});
  return values;
}

std::vector<UninstallNumber> UninstallEntryNumbers(const UninstallEntry& entry) {
  return {{"EstimatedSize", entry.estimatedSizeKb}, {"NoModify", 1}, {"NoRepair", 1}};
}

std::vector<std::string> UninstallEntryValueNames() {
  // The optional fields get a placeholder so that UninstallEntryValues includes their names; only
  // the names are kept.
  UninstallEntry full;
  full.displayVersion = full.installLocation = full.quietUninstallCommand = "x";
  std::vector<std::string> names;
  for (const IniValue& value : UninstallEntryValues(full)) names.push_back(value.key);
  // Ten string names and three number names give thirteen in all.
  for (const UninstallNumber& number : UninstallEntryNumbers(full)) names.push_back(number.name);
  return names;
}

}  // namespace qv
