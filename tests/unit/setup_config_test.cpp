#include "setup/setup_config.h"

#include <gtest/gtest.h>

#include "base/low_bits.h"
#include "config_test_files.h"
#include "platform/ini_file.h"
#include "setup/run_record.h"

namespace qv {
namespace {

class SetupConfigTest : public ::testing::Test {
 protected:
  void WriteSetupIni(const std::string& text) { record.setupIniPath = scratch.Write("setup.ini", text); }

  testing::ScratchFolder scratch;
  PreferenceFile ini;
  RunRecord record;
};

TEST_F(SetupConfigTest, MissingFileGivesTheStartupDefaults) {
  record.setupIniPath = scratch.PathOf("setup.ini");
  ReadStartupConfig(ini, record);
  const SetupConfig& c = record.config;
  EXPECT_EQ(c.titel, "--- unkown ---");
  EXPECT_EQ(c.prgFlag, 1);
  EXPECT_EQ(c.split, 0);
  EXPECT_EQ(c.language, "");
  EXPECT_EQ(c.version, "");
  EXPECT_EQ(c.mutexString, "");
  EXPECT_EQ(c.beforeSetup, "");
  EXPECT_FALSE(ini.IsOpen());
}

TEST_F(SetupConfigTest, StartupReadsItsFourGroups) {
  WriteSetupIni(
      "[Settings]\nLanguage=german.lng#7|english.lng#9|\nProgExe=MyApp.exe\nSplit=1\nDefaultDir=%ProgramFiles%\\X\n"
      "[Info]\nTitel=MyApp\nVersion=1.0\nGUID={1234}\nPrgSize=2 MB\nPrgFlag=0\nWeb=http://example.org\n"
      "[Task]\nMutexString=  MyMutex  \nStartProg=1\n"
      "[UserTask]\nBeforeSetup=before.exe\nBeforeParam=-b\nWhileSetup=while.exe\nWhileParam=-w\n"
      "AfterSetup=after.exe\nAfterParam=-a\nUninst1Prog=u1.exe\nUninst1Param=-u1\nUninst2Prog=u2.exe\n"
      "Uninst2Param=-u2\nNumber=3\n");
  ReadStartupConfig(ini, record);
  const SetupConfig& c = record.config;
  EXPECT_EQ(c.language, "german.lng#7|english.lng#9|");
  EXPECT_EQ(c.progExe, "MyApp.exe");
  EXPECT_EQ(c.split, 1);
  EXPECT_EQ(c.titel, "MyApp");
  EXPECT_EQ(c.version, "1.0");
  EXPECT_EQ(c.guid, "{1234}");
  EXPECT_EQ(c.prgSize, "2 MB");
  EXPECT_EQ(c.prgFlag, 0);
  EXPECT_EQ(c.mutexString, "MyMutex");
  EXPECT_EQ(c.beforeSetup, "before.exe");
  EXPECT_EQ(c.beforeParam, "-b");
  EXPECT_EQ(c.whileSetup, "while.exe");
  EXPECT_EQ(c.whileParam, "-w");
  EXPECT_EQ(c.afterSetup, "after.exe");
  EXPECT_EQ(c.afterParam, "-a");
  EXPECT_EQ(c.uninst1Prog, "u1.exe");
  EXPECT_EQ(c.uninst1Param, "-u1");
  EXPECT_EQ(c.uninst2Prog, "u2.exe");
  EXPECT_EQ(c.uninst2Param, "-u2");
  // Keys of the later readings are left for them.
  EXPECT_EQ(c.defaultDir, "");
  EXPECT_EQ(c.web, "");
  EXPECT_EQ(c.startProg, 0);
  EXPECT_EQ(c.userTaskNumber, 0);
  EXPECT_FALSE(ini.IsOpen());
}

TEST_F(SetupConfigTest, NamesMatchWithoutRegardToCase) {
  WriteSetupIni("[task]\nmutexstring=\tLower \n[INFO]\nTITEL=Upper\n[settings]\nprogexe=a.exe\n");
  ReadStartupConfig(ini, record);
  EXPECT_EQ(record.config.mutexString, "Lower");
  EXPECT_EQ(record.config.titel, "Upper");
  EXPECT_EQ(record.config.progExe, "a.exe");
}

TEST_F(SetupConfigTest, WithoutInfoGroupTheTitleIsUnknown) {
  WriteSetupIni("[Settings]\nProgExe=a.exe\n[Task]\nTitel=Elsewhere\n");
  ReadStartupConfig(ini, record);
  EXPECT_EQ(record.config.titel, "--- unkown ---");
}

TEST(LowByteTest, KeepsTheLowEightBits) {
  const struct {
    int32_t read;
    uint8_t flag;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 255}, {256, 0}, {257, 1}, {512, 0}, {-1, 255}, {-256, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) EXPECT_EQ(LowByte(c.read), c.flag) << c.read;
}

TEST(LowWordTest, ReadsTheLowSixteenBitsSigned) {
  const struct {
    int32_t read;
    int16_t number;
  } cases[] = {{0, 0}, {3, 3}, {32767, 32767}, {32768, -32768}, {65535, -1}, {65536, 0}, {65539, 3}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(LowWord(c.read), c.number) << c.read;
}

TEST_F(SetupConfigTest, EightBitFlagsOfTheSettingsReading) {
  const struct {
    const char* value;
    uint8_t flag;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"256", 0}, {"257", 1}, {"-1", 255}, {"yes", 0}, {"", 0}};
  for (const auto& c : cases) {
    const std::string v = c.value;
    WriteSetupIni("[Task]\nStartProg=" + v + "\nReboot=" + v + "\nNoUninstall=" + v + "\nStartMenu=" + v +
                  "\nRegisterUninstall=" + v + "\n");
    ReadSettingsConfig(ini, record);
    EXPECT_EQ(record.config.startProg, c.flag) << v;
    EXPECT_EQ(record.config.reboot, c.flag) << v;
    EXPECT_EQ(record.config.noUninstall, c.flag) << v;
    EXPECT_EQ(record.config.startMenu, c.flag) << v;
    EXPECT_EQ(record.config.registerUninstall, c.flag) << v;
  }
}

TEST_F(SetupConfigTest, SettingsReadingValuesAndDefaults) {
  record.config.titel = "MyApp";
  record.previousInstallDir = "D:\\Old\\MyApp\\";
  WriteSetupIni(
      "[Info]\nWeb=http://example.org\n[Settings]\nNoCopyExt=ini,cfg\n"
      "[StartMenue]\nDefaultDir=My Menu\n[Task]\nDesktop=3\nProgParameter=-x\nScriptFile=setup.vbs\n");
  ReadSettingsConfig(ini, record);
  const SetupConfig& c = record.config;
  EXPECT_EQ(c.web, "http://example.org");
  EXPECT_EQ(c.defaultDir, "D:\\Old\\MyApp\\");  // absent: the previous installation folder stands in
  EXPECT_EQ(c.noCopyExt, "ini,cfg");
  EXPECT_EQ(c.startMenuDefaultDir, "My Menu");
  EXPECT_EQ(c.progLink, "MyApp");  // absent: the program title
  EXPECT_EQ(c.desktop, 3);
  EXPECT_EQ(c.progParameter, "-x");
  EXPECT_EQ(c.scriptFile, "setup.vbs");
  EXPECT_FALSE(ini.IsOpen());
}

TEST_F(SetupConfigTest, SettingsReadingPrefersTheFileOverThePreviousFolder) {
  record.previousInstallDir = "D:\\Old\\";
  WriteSetupIni("[settings]\ndefaultdir=%ProgramFiles%\\MyApp\n[StartMenue]\nProgLink=My Link\n");
  ReadSettingsConfig(ini, record);
  EXPECT_EQ(record.config.defaultDir, "%ProgramFiles%\\MyApp");
  EXPECT_EQ(record.config.progLink, "My Link");
}

TEST_F(SetupConfigTest, DesktopIsReadOnlyWithoutAPreviousChoice) {
  WriteSetupIni("[Task]\nDesktop=1\n");
  record.previousDesktopIcon = "0";
  ReadSettingsConfig(ini, record);
  EXPECT_EQ(record.config.desktop, 0);
  record.previousDesktopIcon.clear();
  ReadSettingsConfig(ini, record);
  EXPECT_EQ(record.config.desktop, 1);
}

TEST_F(SetupConfigTest, InstallReadingInTwoSteps) {
  WriteSetupIni("[Info]\nDate=2024-01-01\nAuthor=Ann\nEMail=ann@example.org\n");
  ReadInstallInfo(ini, record);
  EXPECT_TRUE(ini.IsOpen());
  EXPECT_EQ(record.config.date, "2024-01-01");
  EXPECT_EQ(record.config.author, "Ann");
  EXPECT_EQ(record.config.email, "ann@example.org");
  ReadInstallProgLink(ini, record, "Author line");
  EXPECT_EQ(record.config.progLink, "Author line");
  EXPECT_EQ(record.programLinkName, "Author line");
  EXPECT_FALSE(ini.IsOpen());
}

TEST_F(SetupConfigTest, InstallReadingTakesAWrittenProgLink) {
  WriteSetupIni("[StartMenue]\nProgLink=  Written  \n");
  ReadInstallInfo(ini, record);
  ReadInstallProgLink(ini, record, "Author line");
  EXPECT_EQ(record.programLinkName, "Written");
}

TEST_F(SetupConfigTest, StartMenuReading) {
  WriteSetupIni("[StartMenue]\nHelp=help.chm\nURL=http://example.org\nExe=tools\\Viewer.exe\nIUpdater=256\nUnistall=3\n");
  ReadStartMenuConfig(ini, record);
  const SetupConfig& c = record.config;
  EXPECT_EQ(c.help, "help.chm");
  EXPECT_EQ(c.url, "http://example.org");
  EXPECT_EQ(c.exe, "tools\\Viewer.exe");
  EXPECT_EQ(c.iUpdater, 0);
  EXPECT_EQ(c.unistall, 3);
  EXPECT_FALSE(ini.IsOpen());
}

TEST_F(SetupConfigTest, UserTaskReading) {
  WriteSetupIni("[UserTask]\nNumber=65539\nTask1=1|a\nTask3=3|c\n");
  OpenUserTaskGroup(ini, record);
  EXPECT_EQ(ReadUserTaskNumber(ini, record), 3);
  EXPECT_EQ(record.config.userTaskNumber, 3);
  EXPECT_EQ(ReadUserTaskLine(ini, 1), "1|a");
  EXPECT_EQ(ReadUserTaskLine(ini, 2), "");
  EXPECT_EQ(ReadUserTaskLine(ini, 3), "3|c");
  ini.CloseIniFile();
}

TEST_F(SetupConfigTest, UserTaskNumberAboveTheSignedRangeIsNegative) {
  WriteSetupIni("[UserTask]\nNumber=40000\n");
  OpenUserTaskGroup(ini, record);
  EXPECT_LT(ReadUserTaskNumber(ini, record), 0);
  ini.CloseIniFile();
}

TEST_F(SetupConfigTest, ArbitraryBytesReadWithoutHarm) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
  WriteSetupIni("[Info]\nTitel=" + junk.substr(0, 300) + "\n" + junk + "\n[Task]\nStartProg=99999999999999999999\n");
  ReadStartupConfig(ini, record);
  ReadSettingsConfig(ini, record);
  ReadStartMenuConfig(ini, record);
  EXPECT_FALSE(ini.IsOpen());
}

}  // namespace
}  // namespace qv
