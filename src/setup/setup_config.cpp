#include "setup/setup_config.h"

#include "base/low_bits.h"
#include "base/text.h"
#include "platform/ini_file.h"
#include "setup/run_record.h"

namespace qv {

namespace {

uint8_t ReadFlag(const PreferenceFile& ini, const char* key) { return LowByte(ini.ReadIniInteger(key, 0)); }

}  // namespace

void ReadStartupConfig(PreferenceFile& ini, RunRecord& record) {
  SetupConfig& c = record.config;
  ini.OpenIniFile(record.setupIniPath);

  ini.SelectIniGroup("Settings");
  c.language = ini.ReadIniString("Language");
  c.progExe = ini.ReadIniString("ProgExe");
  c.split = ReadFlag(ini, "Split");

  ini.SelectIniGroup("Info");
  c.titel = ini.ReadIniString("Titel", "--- unkown ---");
  c.version = ini.ReadIniString("Version");
  c.guid = ini.ReadIniString("GUID");
  c.prgSize = ini.ReadIniString("PrgSize");
  c.prgFlag = ini.ReadIniInteger("PrgFlag", 1);

  ini.SelectIniGroup("Task");
  c.mutexString = std::string(Trim(ini.ReadIniString("MutexString"), kBlanks));

  ini.SelectIniGroup("UserTask");
  c.beforeSetup = ini.ReadIniString("BeforeSetup");
  c.beforeParam = ini.ReadIniString("BeforeParam");
  c.whileSetup = ini.ReadIniString("WhileSetup");
  c.whileParam = ini.ReadIniString("WhileParam");
  c.afterSetup = ini.ReadIniString("AfterSetup");
  c.afterParam = ini.ReadIniString("AfterParam");
  c.uninst1Prog = ini.ReadIniString("Uninst1Prog");
  c.uninst1Param = ini.ReadIniString("Uninst1Param");
  c.uninst2Prog = ini.ReadIniString("Uninst2Prog");
  c.uninst2Param = ini.ReadIniString("Uninst2Param");

  ini.CloseIniFile();
}

void ReadSettingsConfig(PreferenceFile& ini, RunRecord& record) {
  SetupConfig& c = record.config;
  ini.OpenIniFile(record.setupIniPath);

  ini.SelectIniGroup("Info");
  c.web = ini.ReadIniString("Web");

  ini.SelectIniGroup("Settings");
  c.defaultDir = ini.ReadIniString("DefaultDir", record.previousInstallDir);
  c.noCopyExt = ini.ReadIniString("NoCopyExt");

  ini.SelectIniGroup("StartMenue");
  c.startMenuDefaultDir = ini.ReadIniString("DefaultDir");
  c.progLink = ini.ReadIniString("ProgLink", c.titel);

  ini.SelectIniGroup("Task");
  // A previous installation's choice of desktop icon overrides the package's.
  if (record.previousDesktopIcon.empty()) c.desktop = ini.ReadIniInteger("Desktop", 0);
  c.progParameter = ini.ReadIniString("ProgParameter");
  c.startProg = ReadFlag(ini, "StartProg");
  c.reboot = ReadFlag(ini, "Reboot");
  c.noUninstall = ReadFlag(ini, "NoUninstall");
  c.registerUninstall = ReadFlag(ini, "RegisterUninstall");
  c.startMenu = ReadFlag(ini, "StartMenu");
  c.scriptFile = ini.ReadIniString("ScriptFile");

  ini.CloseIniFile();
}

void ReadInstallInfo(PreferenceFile& ini, RunRecord& record) {
  SetupConfig& c = record.config;
  ini.OpenIniFile(record.setupIniPath);
  ini.SelectIniGroup("Info");
  c.date = ini.ReadIniString("Date");
  c.author = ini.ReadIniString("Author");
  c.email = ini.ReadIniString("EMail");
}

void ReadInstallProgLink(PreferenceFile& ini, RunRecord& record, const std::string& linkDefault) {
  if (!ini.IsOpen()) ini.OpenIniFile(record.setupIniPath);
  ini.SelectIniGroup("StartMenue");
  record.config.progLink = ini.ReadIniString("ProgLink", linkDefault);
  record.programLinkName = record.config.progLink;
  ini.CloseIniFile();
}

void ReadStartMenuConfig(PreferenceFile& ini, RunRecord& record) {
  SetupConfig& c = record.config;
  ini.OpenIniFile(record.setupIniPath);
  ini.SelectIniGroup("StartMenue");
  c.help = ini.ReadIniString("Help");
  c.url = ini.ReadIniString("URL");
  c.exe = ini.ReadIniString("Exe");
  c.iUpdater = ReadFlag(ini, "IUpdater");
  c.unistall = ReadFlag(ini, "Unistall");
  ini.CloseIniFile();
}

void OpenUserTaskGroup(PreferenceFile& ini, const RunRecord& record) {
  ini.OpenIniFile(record.setupIniPath);
  ini.SelectIniGroup("UserTask");
}

int16_t ReadUserTaskNumber(PreferenceFile& ini, RunRecord& record) {
  record.config.userTaskNumber = LowWord(ini.ReadIniInteger("Number", 0));
  return record.config.userTaskNumber;
}

std::string ReadUserTaskLine(const PreferenceFile& ini, int index) {
  return ini.ReadIniString("Task" + std::to_string(index));
}

}  // namespace qv
