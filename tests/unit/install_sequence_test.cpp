// The Install command and the end sequence against recording steps and the
// scripted stand-in for the window services.
#include "driver/install_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "config_test_files.h"
#include "setup/setup_config.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using test::FakeWindowServices;

// Stands in for the install steps. Each call appends a short text to calls, so one vector
// comparison checks which steps ran and in what order. ui_ lets the extraction step look at the
// window while it runs.
class RecordingInstallSteps : public InstallSteps {
 public:
  explicit RecordingInstallSteps(FakeWindowServices& ui) : ui_(ui) {}
  std::vector<std::string> calls;
  std::set<std::string> files;
  // What the window showed while the program files were extracted.
  std::string stepDuringExtraction;
  // Stays -1 until the extraction step runs; it then holds what IsControlHidden reported for the
  // progress bar.
  int progressHiddenDuringExtraction = -1;

  void SetInstallDirVariable(const std::string& folder) override { calls.push_back("InstallDir=" + folder); }
  void ExtractProgramFiles() override {
    calls.push_back("extract");
    // Item 3 of the step list is the program-files line, captured here to see its text while the
    // extraction runs.
    stepDuringExtraction = ui_.ControlItemText(kStepList, 3);
    progressHiddenDuringExtraction = ui_.IsControlHidden(kProgressBar);
  }
  void CopyUpdaterLanguage() override { calls.push_back("updater"); }
  std::string CreateDesktopLink() override {
    calls.push_back("desktop");
    return "C:\\Desktop\\Demo.lnk";
  }
  void CreateStartMenuEntries() override { calls.push_back("start-menu"); }
  void WriteRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& text) override {
    // Any root other than the current user's is written as "?\", which no expected list contains,
    // so a write to another root fails the order test.
    calls.push_back(std::string(root == RegistryRoot::CurrentUser ? "HKCU\\" : "?\\") + key + "|" + name + "=" + text);
  }
  void RunUserTasks() override {
    calls.push_back("user-tasks");
    tasksRan = true;
  }
  void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) override {
    calls.push_back("register " + guid + " " + entry.entryName + " " + entry.uninstallCommand);
  }
  void WriteUninstallData() override { calls.push_back("uninstall-data"); }
  void RunSetupScript(const std::string& path) override { calls.push_back("script:" + path); }
  // Only paths put into files exist; this decides whether the setup script runs.
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  // The extraction's part of the outcome, and the copies that the user tasks
  // will have failed once they ran.
  InstallOutcome extraction;
  uint32_t copiesFailedByTasks = 0;
  bool tasksRan = false;
  // The failed-copy count comes from the tasks only after RunUserTasks has run. The command must
  // therefore read Outcome after the user tasks to report those failures.
  InstallOutcome Outcome() override {
    InstallOutcome outcome = extraction;
    if (tasksRan) outcome.copiesFailed = copiesFailedByTasks;
    return outcome;
  }

 private:
  FakeWindowServices& ui_;
};

constexpr char kGuid[] = "{0E2E5111-0000-4C1A-9E00-000000000000}";
// The programs folder the Install command receives; start-menu folders below it are stored
// relative to it.
constexpr char kBase[] = "C:\\Users\\ann\\Programs\\";

// Notes what the install page showed when a message box came up.
class MessageWatchingWindowServices : public FakeWindowServices {
 public:
  struct Seen {
    std::string title, text;
    int finishHidden;
    std::string status;
  };
  std::vector<Seen> seen;
  // Notes whether the finish button is hidden and what the status text says at the moment the box
  // appears. It then passes the call on to the base class, whose messages list the tests also
  // read.
  int ShowMessage(const std::string& title, const std::string& text, unsigned flags) override {
    seen.push_back(Seen{title, text, IsControlHidden(kFinishButton), GetControlText(kStatusText)});
    return FakeWindowServices::ShowMessage(title, text, flags);
  }
};

class InstallCommandTest : public ::testing::Test {
 protected:
  // ui is declared before steps, so steps binds to a window service that already exists. The
  // wizard window is built first because the command writes into its controls.
  InstallCommandTest() : steps(ui) {
    test::NoColours colours;
    BuildWizardWindow(ui, texts, "Demo", colours);
    record.setupFolder = scratch.Folder();
    record.config.titel = "Demo";
    record.config.version = "1.0";
    record.config.guid = kGuid;
    record.config.progExe = "Demo.exe";
    record.startMenuFlag = 1;
    record.startMenuFolder = std::string(kBase) + "Tools\\Demo\\";
    ui.SetControlText(kProgDirField, "C:\\Apps\\Demo");
    // An empty Info group leaves the date, author, e-mail and program link empty.
    WriteIni("");
  }
  // The install step's values of setup.ini (group Info, StartMenue.ProgLink)
  // as the start-up reads them.
  void WriteIni(const std::string& info, const std::string& startMenue = "") {
    // Each info line must end in CR LF, because the next group header is appended directly after
    // it. Only the four fields below are taken over into the record.
    const SetupConfig read = ParseSetupConfig("[Info]\r\n" + info + "[Settings]\r\n[StartMenue]\r\n" + startMenue);
    record.config.date = read.date;
    record.config.author = read.author;
    record.config.email = read.email;
    record.config.progLink = read.progLink;
  }
  InstallOutcome Install() { return RunInstallCommand(ui, record, texts, steps, kBase); }
  std::vector<std::string> Steps() {
    std::vector<std::string> lines;
    for (int i = 0; i < ui.CountControlItems(kStepList); ++i) lines.push_back(ui.ControlItemText(kStepList, i));
    return lines;
  }

  testing::ScratchFolder scratch;
  MessageWatchingWindowServices ui;
  RecordingInstallSteps steps;
  TextTable texts;
  RunRecord record;
};

TEST_F(InstallCommandTest, StepsInTheirOrder) {
  ui.SetControlState(kDesktopIconCheck, 1);
  record.scriptFile = "setup.vbs";
  steps.files.insert(scratch.Folder() + "setup.vbs");
  Install();
  // The folder field gets a trailing backslash. StartMenu is the start-menu folder relative to
  // kBase, without its last backslash. The script runs last, from the setup folder, and only
  // because its file is listed as existing.
  const std::string key = std::string("HKCU\\SOFTWARE\\Quorvel\\") + kGuid + "|";
  const std::vector<std::string> expected = {
      "InstallDir=C:\\Apps\\Demo\\",
      "extract",
      "updater",
      "desktop",
      "start-menu",
      key + "InstallDir=C:\\Apps\\Demo\\",
      key + "StartMenu=Tools\\Demo",
      key + "DesktopIcon=1",
      "user-tasks",
      "uninstall-data",
      "script:" + scratch.Folder() + "setup.vbs",
  };
  EXPECT_EQ(steps.calls, expected);
  EXPECT_EQ(record.installFolder, "C:\\Apps\\Demo\\");
  // The link path returned by CreateDesktopLink is kept in the record.
  EXPECT_EQ(record.desktopLinkPath, "C:\\Desktop\\Demo.lnk");
}

TEST_F(InstallCommandTest, StepListLinesAsTheyComeAndAfterTheExtraction) {
  ui.SetControlState(kDesktopIconCheck, 1);
  Install();
  // During the extraction, item 3 shows the working text and the progress bar is visible;
  // afterwards that item carries the ready marker.
  EXPECT_EQ(steps.stepDuringExtraction, texts.install.msg1 + " .....");
  EXPECT_EQ(steps.progressHiddenDuringExtraction, 0);
  // With no author, the author item repeats the title. The empty items 2 and 4 frame the
  // program-files line.
  const std::vector<std::string> expected = {
      "Demo  -  Version 1.0",
      "Demo  -  Version 1.0",
      "",
      texts.install.msg1 + "   -->   *** " + texts.install.ready + " ***",
      "",
      texts.install.msg2,
      texts.install.msg3,
      texts.install.msg6,
  };
  EXPECT_EQ(Steps(), expected);
}

// The title adds "  -  Version" only for a non-empty version, followed by the date in brackets.
// The author item is the byte A9, a space and the author, or the title when no author is set. The
// e-mail is appended in brackets in either case.
TEST_F(InstallCommandTest, TitleAndAuthorLinesFromInfo) {
  struct Case {
    const char* info;
    const char* version;
    const char* title;
    const char* author;
  } cases[] = {
      {"", "1.0", "Demo  -  Version 1.0", "Demo  -  Version 1.0"},
      {"", "", "Demo", "Demo"},
      {"Author = Ann\r\n", "1.0", "Demo  -  Version 1.0", "\xA9 Ann"},
      {"EMail = ann@example.org\r\n", "1.0", "Demo  -  Version 1.0", "Demo  -  Version 1.0   ( ann@example.org )"},
      {"Date = 2024-05-01\r\nAuthor = Ann\r\nEMail = a@b\r\n", "2", "Demo  -  Version 2   (2024-05-01)",
       "\xA9 Ann   ( a@b )"},
  };
  // The step list is cleared between cases because each Install adds its items again; the first
  // two items are the title and author lines.
  for (const Case& c : cases) {
    ui.ClearControlItems(kStepList);
    record.config.version = c.version;
    WriteIni(c.info);
    Install();
    ASSERT_GE(ui.CountControlItems(kStepList), 2) << c.info;
    EXPECT_EQ(ui.ControlItemText(kStepList, 0), c.title) << c.info;
    EXPECT_EQ(ui.ControlItemText(kStepList, 1), c.author) << c.info;
  }
}

TEST_F(InstallCommandTest, ProgramLinkNameDefaultsToTheAuthorLine) {
  // ProgLink from StartMenue wins. Without it the name is the author line, and without an author
  // it is the title line.
  WriteIni("Author = Ann\r\n");
  Install();
  EXPECT_EQ(record.programLinkName, "\xA9 Ann");
  WriteIni("Author = Ann\r\n", "ProgLink = My Demo\r\n");
  Install();
  EXPECT_EQ(record.programLinkName, "My Demo");
  WriteIni("");
  Install();
  EXPECT_EQ(record.programLinkName, "Demo  -  Version 1.0");
}

TEST_F(InstallCommandTest, NoDesktopLinkWithoutTheTickAndNoStartMenuWithTheCheck) {
  // The desktop box stays unticked, so the desktop step is skipped. Ticking the no-start-menu box
  // skips the start-menu step, resets startMenuFlag to 0 and drops the two matching step items.
  ui.SetControlState(kNoStartMenuCheck, 1);
  Install();
  for (const std::string& call : steps.calls) {
    EXPECT_NE(call, "desktop");
    EXPECT_NE(call, "start-menu");
  }
  EXPECT_EQ(record.startMenuFlag, 0);
  EXPECT_EQ(record.desktopLinkPath, "");
  const std::vector<std::string> lines = Steps();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), texts.install.msg2), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), texts.install.msg3), 0);
  EXPECT_EQ(lines.back(), texts.install.msg6);
  // Index 5 comes after InstallDir, extract, updater and the InstallDir and StartMenu values. So
  // the StartMenu value is still written, and DesktopIcon records the unticked box as 0.
  EXPECT_EQ(steps.calls[5], std::string("HKCU\\SOFTWARE\\Quorvel\\") + kGuid + "|DesktopIcon=0");
}

TEST_F(InstallCommandTest, WithoutGuidNoKeyWithNoUninstallNoDataAndAMissingScriptIsSkipped) {
  // Without a GUID no registry value is written. noUninstallFlag drops the uninstall data, and a
  // script file that does not exist is not run. The start-menu step still runs because
  // startMenuFlag is 1.
  record.config.guid.clear();
  record.noUninstallFlag = 1;
  record.scriptFile = "missing.vbs";
  Install();
  const std::vector<std::string> expected = {"InstallDir=C:\\Apps\\Demo\\", "extract", "updater", "start-menu",
                                             "user-tasks"};
  EXPECT_EQ(steps.calls, expected);
}

TEST_F(InstallCommandTest, RegisterUninstallListsTheProgramUnlessThereIsNoUninstallData) {
  record.config.registerUninstall = 1;
  Install();
  // The entry uses the program link name and uninstall.exe in the install folder. It is registered
  // directly before the uninstall data is written.
  const std::string registered =
      std::string("register ") + kGuid + " " + record.programLinkName + " C:\\Apps\\Demo\\uninstall.exe";
  ASSERT_GE(steps.calls.size(), 2u);
  EXPECT_EQ(steps.calls[steps.calls.size() - 2], registered);
  EXPECT_EQ(steps.calls.back(), "uninstall-data");

  steps.calls.clear();
  record.noUninstallFlag = 1;
  Install();
  // rfind with position 0 only looks for the prefix, so no call may start with "register " once
  // noUninstallFlag is set.
  for (const std::string& call : steps.calls) EXPECT_NE(call.rfind("register ", 0), 0u) << call;
}

TEST_F(InstallCommandTest, AnEmptyFolderFieldGivesTheRootOfTheDrive) {
  ui.SetControlText(kProgDirField, "");
  Install();
  // The empty field still gets its backslash appended, leaving a folder that is only "\".
  EXPECT_EQ(record.installFolder, "\\");
}

TEST_F(InstallCommandTest, EndsOnTheFinishedPage) {
  record.startProgram = 1;
  ui.SetControlState(kRunProgCheck, 1);
  Install();
  EXPECT_EQ(ui.GetControlText(kStatusText), texts.page05.ready);
  for (int hidden : {kInstallText, kBackButton, kInstallButton, kProgressBar, kCancelButton}) {
    EXPECT_EQ(ui.IsControlHidden(hidden), 1) << hidden;
  }
  for (int shown : {kStatusText, kStepList, kRunProgCheck, kFinishButton}) EXPECT_EQ(ui.IsControlHidden(shown), 0) << shown;
  // The tick set before Install stays, because startProgram is 1.
  EXPECT_EQ(ui.GetControlState(kRunProgCheck), 1);
}

TEST_F(InstallCommandTest, ACompleteInstallationShowsNoMessageAndSaysCompleted) {
  const InstallOutcome outcome = Install();
  EXPECT_TRUE(InstallationComplete(outcome));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.GetControlText(kStatusText), texts.page05.ready);
}

// Files that could not be written: the installation goes on to its end, the
// copy error comes once, before the finished page, and neither the
// program-files line nor the status line claims completion. A damaged package
// had its own message during the extraction and gets no copy error for that.
TEST_F(InstallCommandTest, FilesNotWrittenAreToldOnceBeforeTheFinishedPage) {
  const std::string completed = texts.install.msg1 + "   -->   *** " + texts.install.ready + " ***";
  const std::string failed = texts.install.msg1 + "   -->   *** " + texts.requester.rq6Msg + " ***";
  const std::string damaged = texts.install.msg1 + "   -->   *** " +
                              "The installation is damaged or some files are missing." + " ***";
  // In each InstallOutcome, the first member marks a damaged package and a nonzero second member
  // means program files were not written, as the case names show. copiesFailed comes from the user
  // tasks instead.
  struct Case {
    const char* what;
    InstallOutcome extraction;
    uint32_t copiesFailed;
    size_t copyErrors;
    std::string programFilesLine;
    std::string status;
  } cases[] = {
      {"program files not written", {false, 2, 0}, 0, 1, failed, texts.requester.rq6Msg},
      {"copies failed", {false, 0, 0}, 3, 1, completed, texts.requester.rq6Msg},
      {"both", {false, 1, 0}, 1, 1, failed, texts.requester.rq6Msg},
      {"damaged package", {true, 0, 0}, 0, 0, damaged, "The installation is damaged or some files are missing."},
      {"damaged and a copy failed", {true, 0, 0}, 1, 1, damaged,
       "The installation is damaged or some files are missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.ClearControlItems(kStepList);
    ui.HideControl(kFinishButton, 1);  // as on the install page
    ui.seen.clear();
    ui.messages.clear();
    // Every field the previous case changed is reset, since the same fixture object is used across
    // the whole loop.
    steps.tasksRan = false;
    steps.calls.clear();
    steps.extraction = c.extraction;
    steps.copiesFailedByTasks = c.copiesFailed;
    const InstallOutcome outcome = Install();
    EXPECT_FALSE(InstallationComplete(outcome));
    EXPECT_EQ(outcome.copiesFailed, c.copiesFailed);
    // A damaged package alone shows no copy error. Any failed copy or unwritten program file shows
    // exactly one, while the finish button is still hidden and before the status says ready.
    ASSERT_EQ(ui.seen.size(), c.copyErrors);
    if (c.copyErrors == 1) {
      EXPECT_EQ(ui.seen[0].title, texts.requester.rq6Titel);
      EXPECT_EQ(ui.seen[0].text, texts.requester.rq6Msg);
      EXPECT_EQ(ui.messages[0].flags, 16u);  // an error icon
      EXPECT_EQ(ui.seen[0].finishHidden, 1);
      EXPECT_NE(ui.seen[0].status, texts.page05.ready);
    }
    // Every step after the extraction still ran.
    EXPECT_EQ(steps.calls.back(), "uninstall-data");
    // The program-files item is the failure text when program files were not written, the damage
    // text for a damaged package, and the ready marker when only copies failed.
    EXPECT_EQ(ui.ControlItemText(kStepList, 3), c.programFilesLine);
    EXPECT_EQ(ui.GetControlText(kStatusText), c.status);
    // The finish button is shown again in every case, so the page still ends as the finished page.
    EXPECT_EQ(ui.IsControlHidden(kFinishButton), 0);
  }
}

TEST_F(InstallCommandTest, RunProgCheckOnlyForAnExeAndTickedByTheStartProgramFlag) {
  struct Case {
    const char* progExe;
    uint8_t startProgram;
    int shown;
    int ticked;
  } cases[] = {{"Demo.exe", 1, 1, 1}, {"Demo.EXE", 0, 1, 0}, {"readme.txt", 1, 0, 0}, {"Demo", 1, 0, 0}};
  for (const Case& c : cases) {
    // Each case starts hidden and ticked, so both showing the box and unticking it must come from
    // the command.
    ui.HideControl(kRunProgCheck, 1);
    ui.SetControlState(kRunProgCheck, 1);  // unticked at the start of the command
    record.config.progExe = c.progExe;
    record.startProgram = c.startProgram;
    Install();
    EXPECT_EQ(ui.IsControlHidden(kRunProgCheck), c.shown ? 0 : 1) << c.progExe;
    EXPECT_EQ(ui.GetControlState(kRunProgCheck), c.ticked) << c.progExe;
  }
}

TEST_F(InstallCommandTest, EventsDuringTheInstallationAreTakenAndDiscarded) {
  // A cancel click and a close are queued before the command runs. It must take both off the
  // script without treating them as a cancel or a quit.
  ui.Click(kWizardWindow, kCancelButton);
  ui.Close(kWizardWindow);
  Install();
  EXPECT_TRUE(ui.script.empty());
  EXPECT_EQ(record.cancelled, 0);
  EXPECT_EQ(record.quit, 0);
}

TEST(StartMenuForNextInstallation, RelativeToItsProgramsFolderWithoutTheBackslash) {
  struct Case {
    const char* folder;
    const char* base;
    const char* expected;
  } cases[] = {
      {"C:\\U\\Programs\\Demo\\", "C:\\U\\Programs\\", "Demo"},
      {"C:\\U\\Programs\\Tools\\Demo\\", "C:\\U\\Programs\\", "Tools\\Demo"},
      {"c:\\u\\programs\\Demo\\", "C:\\U\\Programs\\", "Demo"},
      {"C:\\All\\Programs\\Games\\Demo\\", "C:\\All\\Programs\\", "Games\\Demo"},
      {"D:\\Elsewhere\\Demo\\", "C:\\U\\Programs\\", "D:\\Elsewhere\\Demo"},
  };
  // The folder loses the programs-folder prefix, compared without letter case, and its trailing
  // backslash. A folder outside the programs folder keeps its full path minus that backslash.
  for (const Case& c : cases) EXPECT_EQ(StartMenuForNextInstallation(c.folder, c.base), c.expected) << c.folder;
}

// Records the end steps as texts in call order; FileExists answers from files, which decides
// whether the program is started.
class RecordingEndSteps : public EndSteps {
 public:
  std::vector<std::string> calls;
  std::set<std::string> files;
  void EndImpersonation() override { calls.push_back("end-impersonation"); }
  void RunAfterSetupProgram() override { calls.push_back("after-setup"); }
  void RemoveSetupFolder(const std::string& folder) override { calls.push_back("remove:" + folder); }
  void PromptReboot() override { calls.push_back("reboot"); }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  void StartProgram(const std::string& program, const std::string& folder) override {
    calls.push_back("start:" + program + "|" + folder);
  }
};

TEST(EndSequence, RestartOrProgramStartAfterTheSetupFolderIsGone) {
  struct Case {
    uint8_t reboot, start;
    const char* installFolder;
    bool programThere;
    const char* last;
  } cases[] = {
      {0, 0, "C:\\Apps\\", true, "remove:S\\"},
      {0, 1, "C:\\Apps\\", true, "start:C:\\Apps\\Demo.exe|C:\\Apps\\"},
      {0, 1, "C:\\Apps\\", false, "remove:S\\"},
      {1, 1, "C:\\Apps\\", true, "reboot"},
      {1, 0, "", false, "reboot"},
      // Before an installation there is no program of this run to start.
      {0, 1, "", true, "remove:S\\"},
  };
  for (const Case& c : cases) {
    RunRecord record;
    record.setupFolder = "S\\";
    record.config.progExe = "Demo.exe";
    record.rebootFlag = c.reboot;
    record.startProgram = c.start;
    record.installFolder = c.installFolder;
    RecordingEndSteps steps;
    // The program counts as present only at the install folder joined with progExe.
    if (c.programThere) steps.files = {std::string(c.installFolder) + "Demo.exe"};
    RunEndSequence(record, steps);
    // The first three steps are always the same, and at most one more follows. A reboot wins over
    // a program start. A start needs a non-empty install folder with the program file in it, and
    // passes the program path and the install folder.
    ASSERT_GE(steps.calls.size(), 3u);
    EXPECT_EQ(steps.calls[0], "end-impersonation");
    EXPECT_EQ(steps.calls[1], "after-setup");
    EXPECT_EQ(steps.calls[2], "remove:S\\");
    EXPECT_EQ(steps.calls.back(), c.last) << int(c.reboot) << int(c.start) << c.installFolder;
    EXPECT_LE(steps.calls.size(), 4u);
  }
}

}  // namespace
}  // namespace qv
