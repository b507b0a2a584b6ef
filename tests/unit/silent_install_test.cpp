/*
 * Drives SilentInstall with a recording implementation of every install step and checks which
 * steps run, in what order and with what arguments. RecordingSteps and SilentInstall share one
 * RunRecord: ApplySettings copies the test's chosen settings into it, and later steps read the
 * folders and names that SilentInstall derives and writes back. Each step becomes one line of
 * text, so one comparison checks the whole sequence. The fixture sets up a full configuration, and
 * each test clears or sets single settings to switch steps off or on.
 */
#include "driver/silent_install.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "setup/run_record.h"

namespace qv {
namespace {

// Records every step as a line; ApplySettings sets what the test chose.
class RecordingSteps final : public SilentInstallSteps {
 public:
  // record_ is the caller's RunRecord, which SilentInstall also reads and writes, so it is held by
  // reference; settings_ is a copy, so later edits to the fixture's settings do not reach a run
  // already set up.
  RecordingSteps(RunRecord& record, RunRecord settings) : record_(record), settings_(std::move(settings)) {}

  // One line per step, in call order; FileExists is the only override that adds none.
  std::vector<std::string> calls;
  // Paths for which FileExists reports true; an empty set makes every lookup fail.
  std::set<std::string> existingFiles;

  // Copies only the install settings, so the record's setupFolder, config and runMode stay as the
  // test set them.
  void ApplySettings() override {
    calls.push_back("ApplySettings");
    record_.defaultInstallDir = settings_.defaultInstallDir;
    record_.startMenuName = settings_.startMenuName;
    record_.programLinkName = settings_.programLinkName;
    record_.desktopIconDefault = settings_.desktopIconDefault;
    record_.startProgram = settings_.startProgram;
    record_.rebootFlag = settings_.rebootFlag;
    record_.noUninstallFlag = settings_.noUninstallFlag;
    record_.startMenuFlag = settings_.startMenuFlag;
    record_.scriptFile = settings_.scriptFile;
  }
  // Ends in a backslash, so the expected start-menu folder is this path, then the menu name, then
  // a closing backslash.
  std::string ProgramsFolder() override {
    calls.push_back("ProgramsFolder");
    return "C:\\Menu\\Programs\\";
  }
  void SetInstallDirVariable(const std::string& folder) override { calls.push_back("InstallDir=" + folder); }
  // Reads installFolder at call time, so the line shows the folder SilentInstall derived before
  // extracting.
  void ExtractProgramFiles() override { calls.push_back("Extract into " + record_.installFolder); }
  void CopyUpdaterLanguage() override { calls.push_back("CopyUpdaterLanguage"); }
  void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) override {
    calls.push_back("RegisterUninstall " + guid + " " + entry.entryName);
  }
  // SilentInstall stores the returned path in desktopLinkPath.
  std::string CreateDesktopLink() override {
    calls.push_back("CreateDesktopLink " + record_.programLinkName);
    return "C:\\Desk\\" + record_.programLinkName + ".lnk";
  }
  void CreateStartMenuEntries() override {
    calls.push_back("CreateStartMenuEntries in " + record_.startMenuFolder + " for " + record_.programLinkName);
  }
  void RunUserTasks() override { calls.push_back("RunUserTasks"); }
  // Logs the start-menu folder, so a test sees whether SilentInstall cleared it before writing the
  // uninstall data.
  void WriteUninstallData() override { calls.push_back("WriteUninstallData S=" + record_.startMenuFolder); }
  void RunSetupScript(const std::string& path) override { calls.push_back("RunSetupScript " + path); }
  bool FileExists(const std::string& path) override { return existingFiles.count(path) != 0; }
  void RunAfterSetupProgram(const std::string& program, const std::string& parameters,
                            const std::string& folder) override {
    calls.push_back("AfterSetup " + program + " [" + parameters + "] in " + folder);
  }
  void RemoveSetupFolder(const std::string& folder) override { calls.push_back("RemoveSetupFolder " + folder); }
  void PromptReboot() override { calls.push_back("PromptReboot"); }

 private:
  RunRecord& record_;
  RunRecord settings_;
};

class SilentInstallTest : public ::testing::Test {
 protected:
  SilentInstallTest() {
    record.setupFolder = "C:\\Temp\\{S}\\";
    record.config.guid = "{G}";
    record.config.progExe = "MyApp.exe";
    record.config.afterSetup = "after.exe";
    record.config.afterParam = "-done";
    record.config.startProg = 1;
    settings.defaultInstallDir = "C:\\Apps\\MyApp";
    settings.startMenuName = "My Vendor\\My App";
    settings.programLinkName = "My App";
    settings.desktopIconDefault = 1;
    settings.startProgram = 1;
    settings.startMenuFlag = 1;
    settings.scriptFile = "setup.vbs";
  }

  // The default set holds the after-setup program in the setup folder, so that step can run unless
  // a test passes another set. Each call builds fresh steps from the current settings, while
  // record keeps what SilentInstall wrote for checks after Run.
  std::vector<std::string> Run(const std::set<std::string>& existing = {"C:\\Temp\\{S}\\after.exe"}) {
    RecordingSteps steps(record, settings);
    steps.existingFiles = existing;
    SilentInstall(record, steps);
    return steps.calls;
  }

  RunRecord record;
  RunRecord settings;
};

TEST_F(SilentInstallTest, EveryStepInOrder) {
  // A trailing backslash is added to the install dir (C:\Apps\MyApp becomes C:\Apps\MyApp\); the
  // script and the after-setup program are joined onto the setup folder, and the program runs in
  // that folder.
  const std::vector<std::string> expected = {
      "ApplySettings",
      "InstallDir=C:\\Apps\\MyApp\\",
      "Extract into C:\\Apps\\MyApp\\",
      "CopyUpdaterLanguage",
      "RegisterUninstall {G} My App",
      "CreateDesktopLink My App",
      "ProgramsFolder",
      "CreateStartMenuEntries in C:\\Menu\\Programs\\My Vendor\\My App\\ for My App",
      "RunUserTasks",
      "WriteUninstallData S=C:\\Menu\\Programs\\My Vendor\\My App\\",
      "RunSetupScript C:\\Temp\\{S}\\setup.vbs",
      "AfterSetup C:\\Temp\\{S}\\after.exe [-done] in C:\\Temp\\{S}\\",
      "RemoveSetupFolder C:\\Temp\\{S}\\",
  };
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(record.installFolder, "C:\\Apps\\MyApp\\");
  // The desktop link is recorded for the uninstaller.
  EXPECT_EQ(record.desktopLinkPath, "C:\\Desk\\My App.lnk");
  // SilentInstall clears the copied startProgram, although ApplySettings set it to 1.
  EXPECT_EQ(record.startProgram, 0);
  EXPECT_EQ(record.config.startProg, 1);  // setup.ini's value stays as read
}

TEST_F(SilentInstallTest, MinimalInstallation) {
  settings.programLinkName.clear();  // no uninstall entry
  settings.desktopIconDefault = 0;
  settings.startMenuFlag = 0;
  settings.scriptFile.clear();
  // With startMenuFlag off, SilentInstall empties startMenuFolder, so WriteUninstallData sees it
  // empty instead of this leftover value.
  record.startMenuFolder = "stale\\";
  record.config.afterSetup.clear();
  const std::vector<std::string> expected = {
      "ApplySettings",     "InstallDir=C:\\Apps\\MyApp\\", "Extract into C:\\Apps\\MyApp\\",
      "CopyUpdaterLanguage", "RunUserTasks",                 "WriteUninstallData S=",
      "RemoveSetupFolder C:\\Temp\\{S}\\",
  };
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(record.startMenuFolder, "");
  EXPECT_EQ(record.desktopLinkPath, "");
}

// True if any line starts with prefix; a line shorter than prefix never matches.
bool Contains(const std::vector<std::string>& calls, const std::string& prefix) {
  for (const std::string& call : calls) {
    if (call.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

TEST_F(SilentInstallTest, EmptyLinkNameRegistersNothingAndLinksTakeTheProgramName) {
  settings.programLinkName.clear();
  // Two dots: the name is cut at the first one, so MyTool.Pro.exe gives MyTool.
  record.config.progExe = "MyTool.Pro.exe";
  const std::vector<std::string> calls = Run();
  // Registration follows the empty setting, even though the record's link name is filled in later
  // in the same run.
  EXPECT_FALSE(Contains(calls, "RegisterUninstall"));
  EXPECT_TRUE(Contains(calls, "CreateDesktopLink MyTool"));
  EXPECT_TRUE(Contains(calls, "CreateStartMenuEntries in C:\\Menu\\Programs\\My Vendor\\My App\\ for MyTool"));
  EXPECT_EQ(record.programLinkName, "MyTool");
}

TEST_F(SilentInstallTest, NoUninstallSkipsRegistrationAndData) {
  settings.noUninstallFlag = 1;
  const std::vector<std::string> calls = Run();
  EXPECT_FALSE(Contains(calls, "RegisterUninstall"));
  EXPECT_FALSE(Contains(calls, "WriteUninstallData"));
  EXPECT_TRUE(Contains(calls, "RunUserTasks"));
}

TEST_F(SilentInstallTest, AfterSetupProgramByRunModeAndFile) {
  struct Case {
    int8_t runMode;
    bool fileExists;
    bool runs;
  };
  // Only run modes 1 and 3 run the program, and only when FileExists finds it.
  const Case cases[] = {{1, true, true}, {3, true, true}, {2, true, false}, {0, true, false},
                        {4, true, false}, {1, false, false}};
  for (const Case& c : cases) {
    // A fresh record for each case, so nothing from the fixture or the previous case carries over.
    record = RunRecord();
    record.setupFolder = "C:\\Temp\\{S}\\";
    record.config.afterSetup = "after.exe";
    record.runMode = c.runMode;
    std::set<std::string> existing;
    if (c.fileExists) existing.insert("C:\\Temp\\{S}\\after.exe");
    // int() prints the int8_t as a number rather than as a character.
    EXPECT_EQ(Contains(Run(existing), "AfterSetup"), c.runs) << int(c.runMode) << " " << c.fileExists;
  }
}

TEST_F(SilentInstallTest, EmptyStartMenuNameTakesTheProgramName) {
  settings.startMenuName.clear();
  EXPECT_TRUE(Contains(Run(), "CreateStartMenuEntries in C:\\Menu\\Programs\\MyApp\\"));
  // Called after Run, so the record already holds the cleared startMenuName; the folder falls back
  // to progExe without its extension.
  EXPECT_EQ(SilentStartMenuFolder(record, "P\\"), "P\\MyApp\\");
}

TEST_F(SilentInstallTest, RebootPromptComesLast) {
  settings.rebootFlag = 1;
  const std::vector<std::string> calls = Run();
  // Stops the test before back() is called on an empty list.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "PromptReboot");
  EXPECT_EQ(calls[calls.size() - 2], "RemoveSetupFolder C:\\Temp\\{S}\\");
}

TEST_F(SilentInstallTest, UnknownSetupFolderIsNotRemoved) {
  // With no setup folder known, the removal step is skipped instead of being called with an empty
  // path.
  record.setupFolder.clear();
  EXPECT_FALSE(Contains(Run(), "RemoveSetupFolder"));
}

}  // namespace
}  // namespace qv
