#include "actions/uninstall_data.h"

#include "actions/start_menu_entries.h"
#include "platform/ini_file.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {

const char kUninstallDataFile[] = "uninstall.dat";
const char kUninstallKeyRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kUninstallUnattendedSwitch[] = "/UNATTENDED";

void ApplyProgramLinkDefault(RunRecord& record) {
  if (!record.programLinkName.empty()) return;
  record.programLinkName = NameBeforeFirstDot(record.config.progExe);
}

std::vector<IniGroupValues> UninstallDataGroups(const RunRecord& record, const TextTable& texts) {
  const SetupConfig& c = record.config;
  const StartMenuLinkFiles links =
      StartMenuLinkFilesOf(record.startMenuFolder, record.programLinkName, record.startMenuExe, texts);
  const UninstallerTexts& u = texts.uninstaller;

  std::vector<IniGroupValues> groups = {
      {"Settings",
       {{"ProgDir", record.installFolder},
        {"ProgExe", c.progExe},
        {"GUID", c.guid},
        {"ProgLink", record.programLinkName},
        {"StartMenu", record.startMenuFolder},
        {"DesktopIcon", record.desktopLinkPath},
        {"LoginAdmin", record.administratorLogin != 0 ? "1" : "0"}}},
      {"Language",
       {{"Titel", u.windowTitle},
        {"Msg", u.removalMessage},
        {"Version", u.versionLabel},
        {"UninstInfo", u.programPrompt},
        {"DelAll", u.deleteAllOption},
        {"Error", u.removalImpossible},
        {"Mutex", texts.requester.runningWarningMessage + "|" + texts.requester.runningWarningHint},
        {"Status", u.removalCompleted},
        {"Logon", texts.loginAdmin.windowTitle},
        {"User", texts.loginAdmin.userLabel},
        {"Password", texts.loginAdmin.passwordLabel},
        {"RQ_Titel", texts.requester.loginErrorTitle},
        {"RQ_Msg", texts.requester.loginErrorMessage},
        {"OK", u.okButton},
        {"Cancel", u.cancelButton},
        {"Ready", u.readyStatus},
        {"Login", texts.buttons.login}}},
      {"StartMenu",
       {{"Program", links.program},
        {"AddExe", links.addExe},
        {"Help", links.help},
        {"Homepage", links.homepage},
        {"IUpdater", links.iUpdater},
        {"Uninstall", links.uninstall}}},
      {"StartProg",
       {{"BeforeUninst", c.uninst1Prog},
        {"BeforeParam", c.uninst1Param},
        {"AfterUninst", c.uninst2Prog},
        {"AfterParam", c.uninst2Param}}},
  };

  IniGroupValues tasks{"UserTask", {{"Number", std::to_string(record.uninstallRecords.size())}}};
  for (size_t i = 0; i < record.uninstallRecords.size(); ++i) {
    tasks.values.push_back({"Task" + std::to_string(i + 1), record.uninstallRecords[i]});
  }
  groups.push_back(std::move(tasks));
  return groups;
}

void WriteUninstallData(PreferenceFile& ini, RunRecord& record, const TextTable& texts) {
  ApplyProgramLinkDefault(record);
  // The file the package brought is extended, never truncated first: the
  // builder's file lists in it are what the uninstaller removes.
  ini.OpenIniFile(record.installFolder + kUninstallDataFile);
  for (const IniGroupValues& group : UninstallDataGroups(record, texts)) {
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
  entry.displayIcon = IsExeProgram(c.progExe) ? record.installFolder + c.progExe : uninstaller;
  entry.uninstallCommand = "\"" + uninstaller + "\"";
  entry.quietUninstallCommand = entry.uninstallCommand + " " + kUninstallUnattendedSwitch;
  entry.displayVersion = c.version;
  entry.installLocation = record.installFolder;
  const uint64_t kb = (record.programFilesBytes + 1023) / 1024;
  entry.estimatedSizeKb = kb > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kb);
  return entry;
}

std::string UninstallKeyPath(const std::string& guid, const std::string& entryName) {
  return kUninstallKeyRoot + (guid.empty() ? entryName : guid);
}

std::vector<IniValue> UninstallEntryValues(const UninstallEntry& entry) {
  std::vector<IniValue> values = {
      {"DisplayName", entry.displayName},         {"DisplayIcon", entry.displayIcon}, {"Publisher", entry.publisher},
      {"URLInfoAbout", entry.aboutAddress},       {"HelpLink", entry.aboutAddress},   {"Contact", entry.contact},
      {"UninstallString", entry.uninstallCommand}};
  if (!entry.displayVersion.empty()) values.push_back({"DisplayVersion", entry.displayVersion});
  if (!entry.installLocation.empty()) values.push_back({"InstallLocation", entry.installLocation});
  if (!entry.quietUninstallCommand.empty()) values.push_back({"QuietUninstallString", entry.quietUninstallCommand});
  return values;
}

std::vector<UninstallNumber> UninstallEntryNumbers(const UninstallEntry& entry) {
  return {{"EstimatedSize", entry.estimatedSizeKb}, {"NoModify", 1}, {"NoRepair", 1}};
}

std::vector<std::string> UninstallEntryValueNames() {
  UninstallEntry full;
  full.displayVersion = full.installLocation = full.quietUninstallCommand = "x";
  std::vector<std::string> names;
  for (const IniValue& value : UninstallEntryValues(full)) names.push_back(value.key);
  for (const UninstallNumber& number : UninstallEntryNumbers(full)) names.push_back(number.name);
  return names;
}

}  // namespace qv
