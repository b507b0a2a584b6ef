// The install steps on the real system under Wine, through the silent
// installation and the end sequence, with the extraction and the user tasks
// stood in for by the test (the end-to-end tests run the whole Install.exe).
#include "driver/install_steps_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "actions_test_support.h"
#include "driver/install_sequences.h"
#include "driver/startup_win.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "process_test_support.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"
#include "setup/text_table.h"

namespace qv {
namespace {

using test::Exists;
using test::ReadAll;
using test::WriteAll;

const char kGuid[] = "{QV-SILENT-WIN-TEST}";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{QV-SILENT-WIN-TEST}";
const char kMenuName[] = "QV Silent Test";

std::string EnvironmentValue(const char* name) {
  char value[1024] = {};
  const DWORD got = GetEnvironmentVariableA(name, value, sizeof value);
  return got == 0 || got >= sizeof value ? std::string("<unset>") : std::string(value, got);
}

void RemoveFolderWithFiles(const std::string& folder) {
  WIN32_FIND_DATAA found;
  UniqueFindHandle find(FindFirstFileA((folder + "*").c_str(), &found));
  if (find) {
    do {
      DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(find.Get(), &found));
  }
  find.Reset();
  RemoveDirectoryA(folder.c_str());
}

// The system's steps, but the program files and the user tasks are the
// test's: what the extraction would write and the record a copy task would
// leave.
class StandInSteps final : public WindowsInstallSteps {
 public:
  StandInSteps(Installer& installer, InstallDisplay display)
      : WindowsInstallSteps(installer, display), record_(installer.record) {}
  std::string extractedInto, installDirAtExtraction;

  void ExtractProgramFiles() override {
    extractedInto = record_.installFolder;
    installDirAtExtraction = EnvironmentValue("InstallDir");
    CreateDirectoryA(record_.installFolder.c_str(), nullptr);
    WriteAll(record_.installFolder + "MyApp.exe", "program");
  }
  void RunUserTasks() override { record_.uninstallRecords = {"5|" + record_.installFolder + "copied.txt"}; }

 private:
  RunRecord& record_;
};

class SilentInstallWinTest : public ::testing::Test {
 protected:
  SilentInstallWinTest() : record(installer.record) {
    installer.ui = std::make_unique<Win32WindowServices>(GetModuleHandleA(nullptr));
    record.setupFolder = setup.Path();
    record.setupIniPath = setup.Path() + "setup.ini";
    record.languageFile = "english.lng";
    installFolder = install.Path() + "Program\\";
    programsMenu = SpecialFolder(2) + kMenuName + "\\";
  }
  ~SilentInstallWinTest() override {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
    DeleteFileA((SpecialFolder(0) + "QV Silent App.lnk").c_str());
    RemoveFolderWithFiles(programsMenu);
    RemoveFolderWithFiles(installFolder + "qvIUpd\\");
    RemoveFolderWithFiles(installFolder);
    SetEnvironmentVariableA("QV_PROBE_FILE", nullptr);
  }

  void Install(const std::string& setupIni) {
    ASSERT_TRUE(WriteAll(record.setupIniPath, setupIni));
    record.config = ReadSetupConfig(record.setupIniPath);
    StandInSteps steps(installer, InstallDisplay::kSilent);
    const InstallOutcome outcome = SilentInstall(record, steps);
    EXPECT_TRUE(InstallationComplete(outcome));
    extractedInto = steps.extractedInto;
    installDirAtExtraction = steps.installDirAtExtraction;
  }

  test::ScratchFolder setup, install;
  Installer installer;
  RunRecord& record;
  std::string installFolder, programsMenu;
  std::string extractedInto, installDirAtExtraction;
};

TEST_F(SilentInstallWinTest, InstallsLinksRegistrationAndUninstallData) {
  test::PlaceProgram("write_probe", setup.Path(), "after.exe");
  ASSERT_TRUE(WriteAll(setup.Path() + "english.upd", "updater texts"));
  const std::string probe = install.Path() + "probe.txt";
  SetEnvironmentVariableA("QV_PROBE_FILE", probe.c_str());
  Install("[Settings]\r\nProgExe=MyApp.exe\r\nDefaultDir=" + installFolder +
          "\r\n[Info]\r\nTitel=Silent App\r\nVersion=3.1\r\nGUID=" + kGuid +
          "\r\nWeb=http://example.org/silent\r\n"
          "[StartMenue]\r\nDefaultDir=" +
          kMenuName +
          "\r\nProgLink=QV Silent App\r\nUnistall=1\r\n"
          "[Task]\r\nDesktop=1\r\nStartMenu=1\r\nStartProg=1\r\nScriptFile=missing.vbs\r\n"
          "[UserTask]\r\nAfterSetup=after.exe\r\nAfterParam=-done\r\n");

  EXPECT_EQ(extractedInto, installFolder);
  EXPECT_EQ(installDirAtExtraction, installFolder);
  EXPECT_EQ(EnvironmentValue("InstallDir"), installFolder);
  EXPECT_EQ(record.startProgram, 0);
  EXPECT_EQ(ReadAll(installFolder + "qvIUpd\\qvIUpdater.lng"), "updater texts");

  // Links: the program and the uninstaller in the user's Programs folder, the desktop link.
  EXPECT_EQ(record.startMenuFolder, programsMenu);
  EXPECT_EQ(test::ReadLink(programsMenu + "QV Silent App.lnk").target, installFolder + "MyApp.exe");
  EXPECT_EQ(test::ReadLink(programsMenu + "Uninstall.lnk").target, installFolder + "Uninstall.exe");
  EXPECT_EQ(test::ReadLink(SpecialFolder(0) + "QV Silent App.lnk").target, installFolder + "MyApp.exe");

  EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"), "Silent App  3.1");
  EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"),
            "\"" + installFolder + "uninstall.exe\"");
  // No previous-installation key after a silent installation.
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_CURRENT_USER, std::string("SOFTWARE\\Quorvel\\") + kGuid));

  PreferenceFile data;
  data.OpenIniFile(installFolder + "uninstall.dat");
  data.SelectIniGroup("Settings");
  EXPECT_EQ(data.ReadIniString("StartMenu"), programsMenu);
  // Recorded, so that the uninstaller removes the desktop link too.
  EXPECT_EQ(data.ReadIniString("DesktopIcon", "<missing>"), SpecialFolder(0) + "QV Silent App.lnk");
  data.SelectIniGroup("UserTask");
  EXPECT_EQ(data.ReadIniInteger("Number", -1), 1);
  data.CloseIniFile();

  // The after-setup program ran, waited for, in the setup folder, which is gone afterwards.
  const std::string seen = ReadAll(probe);
  EXPECT_NE(seen.find("-done"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\n" + installFolder + "\n"), std::string::npos) << seen;
  EXPECT_FALSE(Exists(setup.Path()));
}

TEST_F(SilentInstallWinTest, WithoutStartMenuAndProgLinkThereIsNoEntry) {
  Install("[Settings]\r\nProgExe=MyApp.exe\r\nDefaultDir=" + installFolder + "\r\n[Info]\r\nGUID=" + kGuid +
          "\r\n[StartMenue]\r\nDefaultDir=" + kMenuName + "\r\nProgLink=\r\n[Task]\r\nStartMenu=0\r\n");

  EXPECT_FALSE(test::RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(Exists(programsMenu));
  EXPECT_FALSE(Exists(SpecialFolder(0) + "QV Silent App.lnk"));
  PreferenceFile data;
  data.OpenIniFile(installFolder + "uninstall.dat");
  data.SelectIniGroup("Settings");
  EXPECT_EQ(data.ReadIniString("ProgLink"), "MyApp");
  data.SelectIniGroup("StartMenu");
  EXPECT_EQ(data.ReadIniString("Program"), "MyApp.lnk");
  EXPECT_EQ(data.ReadIniString("Uninstall"), "Uninstall.lnk");
  data.CloseIniFile();
}

// The end sequence's after-setup program on the system: waited for (its probe
// is complete as soon as the sequence returns), started in the setup folder
// with its parameters, inheriting InstallDir; then the setup folder goes.
TEST(EndSequenceWin, AfterSetupProgramIsWaitedForInTheSetupFolder) {
  test::ScratchFolder setup, elsewhere;
  const std::string probe = elsewhere.Path() + "probe.txt";
  test::PlaceProgram("write_probe", setup.Path(), "after.exe");
  SetEnvironmentVariableA("QV_PROBE_FILE", probe.c_str());
  SetEnvironmentVariableA("InstallDir", "C:\\Apps\\Mine\\");
  Installer installer;
  installer.ui = std::make_unique<Win32WindowServices>(GetModuleHandleA(nullptr));
  installer.record.setupFolder = setup.Path();
  installer.record.config.afterSetup = "after.exe";
  installer.record.config.afterParam = "done";
  installer.record.runMode = 1;
  {
    WindowsInstallSteps steps(installer, InstallDisplay::kWizard);
    RunEndSequence(installer.record, false, steps);
  }
  EXPECT_EQ(ReadAll(probe), "\"" + setup.Path() + "after.exe\" done\n" + test::WithoutBackslash(setup.Path()) +
                                "\n<unset>\nC:\\Apps\\Mine\\\n");
  EXPECT_FALSE(Exists(setup.Path()));

  // A file that cannot be started is skipped like a missing one.
  DeleteFileA(probe.c_str());
  ASSERT_TRUE(CreateDirectoryA(setup.Path().c_str(), nullptr));
  ASSERT_TRUE(WriteAll(setup.Path() + "after.qvx", "not a program"));
  installer.record.config.afterSetup = "after.qvx";
  {
    WindowsInstallSteps steps(installer, InstallDisplay::kWizard);
    RunEndSequence(installer.record, false, steps);
  }
  EXPECT_FALSE(Exists(probe));
  SetEnvironmentVariableA("InstallDir", nullptr);
  SetEnvironmentVariableA("QV_PROBE_FILE", nullptr);
}

TEST(PromptSystemRestart, AnsweredNoDoesNotRestart) {
  // Where the system shows the question, the answerer presses No; Wine's
  // setup library only notes the call. Either way the result is 0: no restart.
  test::MessageBoxAnswerer answerer(IDNO);
  EXPECT_EQ(PromptSystemRestart(), 0);
}

}  // namespace
}  // namespace qv
