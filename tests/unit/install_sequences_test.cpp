// The installer's sequences (the wizard's Install command, the end sequence
// and the silent installation) against one recording fake of the install
// steps, and the wizard's against the scripted stand-in for the window
// services.
#include "driver/install_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config_test_files.h"
#include "driver/install_steps.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using test::FakeWindowServices;

// Records every step as a line, with what the step would act on.
// ApplySettings copies the settings that the test chose into the record.
class RecordingInstallSteps final : public InstallSteps {
 public:
  // Keeps a reference to the record, so the record must outlive these steps; with no window
  // services, extraction records its call but leaves the two window snapshots untouched.
  explicit RecordingInstallSteps(RunRecord& record, FakeWindowServices* ui = nullptr) : record_(record), ui_(ui) {}

  // Each step override appends one line here, and the tests compare the whole list in order;
  // FileExists, Outcome, BeginInstallation, CancelRequested and an EndInstallation without undo
  // add nothing.
  std::vector<std::string> calls;
  // FileExists matches these by exact string, so a test must insert the path exactly as the
  // sequence builds it, e.g. the setup folder followed by "setup.vbs".
  std::set<std::string> files;  // paths that exist
  // Left empty, ApplySettings only logs its call and the record keeps whatever the test put in it.
  std::optional<RunRecord> settings;
  // What the window showed while the program files were extracted.
  std::string stepDuringExtraction;
  // Stays -1 unless extraction ran with window services attached; otherwise it holds
  // IsControlHidden's 0 or 1 for the progress bar at that moment.
  int progressHiddenDuringExtraction = -1;
  // The extraction's part of the outcome, and the copies that the user tasks
  // will have failed once they ran.
  InstallOutcome extraction;
  // Only takes effect once RunUserTasks has run: before that Outcome reports the extraction's own
  // copiesFailed, after it this count replaces that value.
  uint32_t copiesFailedByTasks = 0;
  // Must be reset between runs that reuse one instance, or an earlier case's task failures would
  // leak into the next Outcome.
  bool tasksRan = false;

  // Copies only the listed fields from the chosen settings into the shared record; installFolder,
  // startMenuFolder, setupFolder and the other config fields keep their values.
  void ApplySettings() override {
    calls.push_back("ApplySettings");
    if (!settings) return;
    record_.defaultInstallDir = settings->defaultInstallDir;
    record_.startMenuName = settings->startMenuName;
    record_.programLinkName = settings->programLinkName;
    record_.desktopIconDefault = settings->desktopIconDefault;
    record_.startProgram = settings->startProgram;
    record_.rebootFlag = settings->rebootFlag;
    record_.config.noUninstall = settings->config.noUninstall;
    record_.startMenuFlag = settings->startMenuFlag;
    record_.config.scriptFile = settings->config.scriptFile;
  }
  // A fixed base, so the silent run's start-menu folder can be predicted as this text plus the
  // settings' start-menu name and a backslash.
  std::string ProgramsFolder() override {
    calls.push_back("ProgramsFolder");
    return "C:\\Menu\\Programs\\";
  }
  // Logs the folder exactly as the sequence passes it, which shows whether the trailing backslash
  // has been added.
  void SetInstallDirVariable(const std::string& folder) override { calls.push_back("InstallDir=" + folder); }
  std::string folderProblem;  // what the folder check says
  // An empty answer means the folder is accepted; any other text makes the unattended silent run
  // refuse the folder.
  std::string InstallFolderProblem(const std::string& folder) override {
    calls.push_back("CheckFolder " + folder);
    return folderProblem;
  }
  // Logs record_.installFolder at the moment of the call, so the tests see which folder the
  // sequence stored before extracting into it.
  void ExtractProgramFiles() override {
    calls.push_back("Extract into " + record_.installFolder);
    if (ui_ == nullptr) return;
    // Item 3 of the step list is the program-files line; sampling it here shows what the user sees
    // while the copy is still running.
    stepDuringExtraction = ui_->ControlItemText(kStepList, 3);
    progressHiddenDuringExtraction = ui_->IsControlHidden(kProgressBar);
  }
  void CopyUpdaterLanguage() override { calls.push_back("CopyUpdaterLanguage"); }
  // The returned path is what the tests then expect in record.desktopLinkPath, e.g. "C:\Desk\My
  // App.lnk" for the link name "My App".
  std::string CreateDesktopLink() override {
    calls.push_back("CreateDesktopLink " + record_.programLinkName);
    return "C:\\Desk\\" + record_.programLinkName + ".lnk";
  }
  void CreateStartMenuEntries() override {
    calls.push_back("CreateStartMenuEntries in " + record_.startMenuFolder + " for " + record_.programLinkName);
  }
  void WriteRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& text) override {
    // Any root other than the current user is logged with "?\" so that writing to an unexpected
    // root breaks the comparison of the call list.
    calls.push_back(std::string(root == RegistryRoot::CurrentUser ? "HKCU\\" : "?\\") + key + "|" + name + "=" + text);
  }
  void RunUserTasks() override {
    calls.push_back("RunUserTasks");
    tasksRan = true;
  }
  void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) override {
    calls.push_back("RegisterUninstall " + guid + " " + entry.entryName + " " + entry.uninstallCommand);
  }
  void WriteUninstallData() override { calls.push_back("WriteUninstallData S=" + record_.startMenuFolder); }
  void CarryForwardEarlierInstallation() override { calls.push_back("CarryForwardEarlierInstallation"); }
  void RemoveDroppedFiles() override { calls.push_back("RemoveDroppedFiles"); }
  void RunSetupScript(const std::string& path) override { calls.push_back("RunSetupScript " + path); }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  // Starts from the extraction's outcome; e.g. extraction {false, 2, 0} with 3 failed task copies
  // reports copiesFailed 3 once the tasks have run.
  InstallOutcome Outcome() override {
    InstallOutcome outcome = extraction;
    if (tasksRan) outcome.copiesFailed = copiesFailedByTasks;
    return outcome;
  }
  // Rollback: whether a failure is put back, and whether the wizard's Cancel
  // came during the copy. Only a put-back is listed among the calls.
  bool undoable = false;
  bool cancelRequested = false;
  // Returning true tells the sequence that a failure can be put back, which switches it onto the
  // rollback path.
  bool BeginInstallation() override { return undoable; }
  bool CancelRequested() override { return cancelRequested; }
  // Only a put-back is logged, so call lists from runs without rollback need no EndInstallation
  // line.
  void EndInstallation(bool undo) override {
    if (undo) calls.push_back("EndInstallation undo");
  }
  void EndImpersonation() override { calls.push_back("EndImpersonation"); }
  void RunAfterSetupProgram(const std::string& program, const std::string& parameters,
                            const std::string& folder) override {
    calls.push_back("AfterSetup " + program + " [" + parameters + "] in " + folder);
  }
  void RemoveSetupFolder(const std::string& folder) override { calls.push_back("RemoveSetupFolder " + folder); }
  void PromptReboot() override { calls.push_back("PromptReboot"); }
  void StartProgram(const std::string& program, const std::string& folder) override {
    calls.push_back("StartProgram " + program + " in " + folder);
  }

 private:
  RunRecord& record_;
  FakeWindowServices* ui_;
};

// Prefix match: compare clamps to the shorter string and then differs, so a call shorter than the
// prefix never matches; an empty prefix matches whenever any call exists.
bool Contains(const std::vector<std::string>& calls, const std::string& prefix) {
  for (const std::string& call : calls) {
    if (call.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// --- The wizard's Install command.
constexpr char kGuid[] = "{0E2E5111-0000-4C1A-9E00-000000000000}";
// The programs folder handed to the wizard's command; the StartMenu registry value is the
// start-menu folder made relative to it.
constexpr char kBase[] = "C:\\Users\\ann\\Programs\\";

// Notes what the install page showed when a message box came up.
class MessageWatchingWindowServices : public FakeWindowServices {
 public:
  // A snapshot of the install page at the moment a message box opened, so a test can tell whether
  // the message came before the finished page.
  struct Seen {
    std::string title, text;
    int finishHidden;
    std::string status;
  };
  std::vector<Seen> seen;
  // Captures the Finish button's hidden state and the status text before delegating, so the base
  // class still logs the message with its flags in messages.
  int ShowMessage(const std::string& title, const std::string& text, unsigned flags) override {
    seen.push_back(Seen{title, text, IsControlHidden(kFinishButton), GetControlText(kStatusText)});
    return FakeWindowServices::ShowMessage(title, text, flags);
  }
};

// Members are built in declaration order, so record and ui already exist when steps is bound to
// them in the initializer list; keep steps declared after both.
class InstallCommandTest : public ::testing::Test {
 protected:
  // With version "1.0" and title "Demo", the first step line and the default program link name
  // both become "Demo  -  Version 1.0".
  InstallCommandTest() : steps(record, &ui) {
    test::NoColours colours;
    BuildWizardWindow(ui, texts, "Demo", colours);
    record.setupFolder = scratch.Folder();
    record.config.titel = "Demo";
    record.config.version = "1.0";
    record.config.guid = kGuid;
    record.config.progExe = "Demo.exe";
    record.startMenuFlag = 1;
    // Lies under kBase, so the StartMenu value comes out as "Tools\Demo", with the base and the
    // trailing backslash removed.
    record.startMenuFolder = std::string(kBase) + "Tools\\Demo\\";
    // Typed without a trailing backslash; the tests expect the install folder "C:\Apps\Demo\" with
    // one added.
    ui.SetControlText(kProgDirField, "C:\\Apps\\Demo");
    // Starts each test with an empty Info group, so date, author, e-mail and program link are all
    // empty.
    WriteIni("");
  }
  // The install step's values of setup.ini (group Info, StartMenue.ProgLink)
  // as the start-up reads them.
  void WriteIni(const std::string& info, const std::string& startMenue = "") {
    // Builds a minimal setup.ini text with the Info, Settings and StartMenue groups and copies
    // only the four fields that the install step reads.
    const SetupConfig read = ParseSetupConfig("[Info]\r\n" + info + "[Settings]\r\n[StartMenue]\r\n" + startMenue);
    record.config.date = read.date;
    record.config.author = read.author;
    record.config.email = read.email;
    record.config.progLink = read.progLink;
  }
  // Every call reuses the same window, record and recording steps, so a test that installs twice
  // must clear whatever it inspects in between.
  InstallOutcome Install() { return RunInstallCommand(ui, record, texts, steps, kBase); }
  std::vector<std::string> Steps() {
    std::vector<std::string> lines;
    // Reads every line of the step list in order, spacer lines included.
    for (int i = 0; i < ui.CountControlItems(kStepList); ++i) lines.push_back(ui.ControlItemText(kStepList, i));
    return lines;
  }

  testing::ScratchFolder scratch;
  MessageWatchingWindowServices ui;
  RunRecord record;
  RecordingInstallSteps steps;
  TextTable texts;
};

// With the desktop box ticked and the script present in the setup folder, every optional step
// runs; the registry values come after the links and before the user tasks, and ProgramsFolder is
// never asked because kBase is given.
TEST_F(InstallCommandTest, StepsInTheirOrder) {
  ui.SetControlState(kDesktopIconCheck, 1);
  record.config.scriptFile = "setup.vbs";
  steps.files.insert(scratch.Folder() + "setup.vbs");
  Install();
  // Every registry value lands under this key followed by "|" and the value's name, so each
  // expected line below is key plus "name=value".
  const std::string key = std::string("HKCU\\SOFTWARE\\Quorvel\\") + kGuid + "|";
  const std::vector<std::string> expected = {
      "InstallDir=C:\\Apps\\Demo\\",
      "Extract into C:\\Apps\\Demo\\",
      "CopyUpdaterLanguage",
      "CreateDesktopLink Demo  -  Version 1.0",
      "CreateStartMenuEntries in C:\\Users\\ann\\Programs\\Tools\\Demo\\ for Demo  -  Version 1.0",
      key + "InstallDir=C:\\Apps\\Demo\\",
      key + "StartMenu=Tools\\Demo",
      key + "DesktopIcon=1",
      key + "DisplayVersion=1.0",
      "RunUserTasks",
      "WriteUninstallData S=C:\\Users\\ann\\Programs\\Tools\\Demo\\",
      "CarryForwardEarlierInstallation",
      "RunSetupScript " + scratch.Folder() + "setup.vbs",
      "RemoveDroppedFiles",
  };
  EXPECT_EQ(steps.calls, expected);
  // The folder field's text plus a trailing backslash.
  EXPECT_EQ(record.installFolder, "C:\\Apps\\Demo\\");
  EXPECT_EQ(record.desktopLinkPath, "C:\\Desk\\Demo  -  Version 1.0.lnk");
}

TEST_F(InstallCommandTest, StepListLinesAsTheyComeAndAfterTheExtraction) {
  ui.SetControlState(kDesktopIconCheck, 1);
  Install();
  EXPECT_EQ(steps.stepDuringExtraction, texts.install.copyFilesStep + " .....");
  EXPECT_EQ(steps.progressHiddenDuringExtraction, 0);
  const std::vector<std::string> expected = {
      "Demo  -  Version 1.0",
      "Demo  -  Version 1.0",
      "",
      texts.install.copyFilesStep + "   -->   *** " + texts.install.completed + " ***",
      "",
      texts.install.desktopIconStep,
      texts.install.startMenuStep,
      texts.install.additionalLinksStep,
  };
  EXPECT_EQ(Steps(), expected);
}

// The title line gets "  -  Version v" only when the version is non-empty and the date in
// parentheses when one is set; the second line uses the author form when an author is set,
// otherwise the title, and appends the e-mail in parentheses after three spaces.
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
  for (const Case& c : cases) {
    // Cleared before each run so that items 0 and 1 belong to this case and not to an earlier
    // install.
    ui.ClearControlItems(kStepList);
    record.config.version = c.version;
    WriteIni(c.info);
    Install();
    ASSERT_GE(ui.CountControlItems(kStepList), 2) << c.info;
    EXPECT_EQ(ui.ControlItemText(kStepList, 0), c.title) << c.info;
    EXPECT_EQ(ui.ControlItemText(kStepList, 1), c.author) << c.info;
  }
}

// The link name comes from ProgLink when it is set, otherwise from the author line, otherwise from
// the title line; the third run shows that it is worked out again from the config each time.
TEST_F(InstallCommandTest, ProgramLinkNameDefaultsToTheAuthorLine) {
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
  // The desktop box is left at its default, unticked, so both link steps are skipped here.
  ui.SetControlState(kNoStartMenuCheck, 1);
  Install();
  EXPECT_FALSE(Contains(steps.calls, "CreateDesktopLink"));
  EXPECT_FALSE(Contains(steps.calls, "CreateStartMenuEntries"));
  EXPECT_EQ(record.startMenuFlag, 0);
  EXPECT_EQ(record.desktopLinkPath, "");
  const std::vector<std::string> lines = Steps();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), texts.install.desktopIconStep), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), texts.install.startMenuStep), 0);
  EXPECT_EQ(lines.back(), texts.install.additionalLinksStep);
  // With both link steps skipped, index 3 is the InstallDir value, 4 the StartMenu value and 5 the
  // desktop flag, so StartMenu is still written when no entries are made.
  EXPECT_EQ(steps.calls[5], std::string("HKCU\\SOFTWARE\\Quorvel\\") + kGuid + "|DesktopIcon=0");
}

// An empty guid drops every registry write, noUninstall drops WriteUninstallData, and a script
// name whose file FileExists does not report drops RunSetupScript.
TEST_F(InstallCommandTest, WithoutGuidNoKeyWithNoUninstallNoDataAndAMissingScriptIsSkipped) {
  record.config.guid.clear();
  record.config.noUninstall = 1;
  record.config.scriptFile = "missing.vbs";
  Install();
  const std::vector<std::string> expected = {
      "InstallDir=C:\\Apps\\Demo\\",
      "Extract into C:\\Apps\\Demo\\",
      "CopyUpdaterLanguage",
      "CreateStartMenuEntries in C:\\Users\\ann\\Programs\\Tools\\Demo\\ for Demo  -  Version 1.0",
      "RunUserTasks",
      "CarryForwardEarlierInstallation",
      "RemoveDroppedFiles"};
  EXPECT_EQ(steps.calls, expected);
}

TEST_F(InstallCommandTest, RegisterUninstallListsTheProgramUnlessThereIsNoUninstallData) {
  // With no script set, the last four calls are registration, uninstall data, carry-forward and
  // removal of dropped files; the command is the install folder's uninstall.exe in quotes.
  record.config.registerUninstall = 1;
  Install();
  const std::string registered =
      std::string("RegisterUninstall ") + kGuid + " " + record.programLinkName + " \"C:\\Apps\\Demo\\uninstall.exe\"";
  ASSERT_GE(steps.calls.size(), 4u);
  EXPECT_EQ(steps.calls[steps.calls.size() - 4], registered);
  EXPECT_EQ(steps.calls[steps.calls.size() - 3], "WriteUninstallData S=C:\\Users\\ann\\Programs\\Tools\\Demo\\");

  // The recording steps are shared by both runs, so their log is emptied before the second.
  steps.calls.clear();
  // noUninstall wins over registerUninstall: no entry is registered when no uninstall data is
  // written.
  record.config.noUninstall = 1;
  Install();
  EXPECT_FALSE(Contains(steps.calls, "RegisterUninstall"));
}

TEST_F(InstallCommandTest, AnEmptyFolderFieldGivesTheRootOfTheDrive) {
  ui.SetControlText(kProgDirField, "");
  Install();
  // An empty field still gets the trailing backslash, leaving "\" as the install folder.
  EXPECT_EQ(record.installFolder, "\\");
}

TEST_F(InstallCommandTest, EndsOnTheFinishedPage) {
  record.startProgram = 1;
  ui.SetControlState(kRunProgCheck, 1);
  Install();
  EXPECT_EQ(ui.GetControlText(kStatusText), texts.page05.installCompleted);
  // The install page's own controls are hidden and the finished page's are shown.
  for (int hidden : {kInstallText, kBackButton, kInstallButton, kProgressBar, kCancelButton}) {
    EXPECT_TRUE(ui.IsControlHidden(hidden)) << hidden;
  }
  for (int shown : {kStatusText, kStepList, kRunProgCheck, kFinishButton})
    EXPECT_FALSE(ui.IsControlHidden(shown)) << shown;
  // record.startProgram set to 1 leaves the run-program box ticked.
  EXPECT_EQ(ui.GetControlState(kRunProgCheck), 1);
}

TEST_F(InstallCommandTest, ACompleteInstallationShowsNoMessageAndSaysCompleted) {
  const InstallOutcome outcome = Install();
  EXPECT_TRUE(InstallationComplete(outcome));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.GetControlText(kStatusText), texts.page05.installCompleted);
}

// Files that could not be written: the installation goes on to its end, the
// copy error comes once, before the finished page, and neither the
// program-files line nor the status line claims completion. A damaged package
// had its own message during the extraction and gets no copy error for that.
TEST_F(InstallCommandTest, FilesNotWrittenAreToldOnceBeforeTheFinishedPage) {
  // The program-files line as it reads after a good copy, after a copy error, and after a damaged
  // package.
  const std::string completed = texts.install.copyFilesStep + "   -->   *** " + texts.install.completed + " ***";
  const std::string failed = texts.install.copyFilesStep + "   -->   *** " + texts.requester.copyErrorMessage + " ***";
  const std::string damaged =
      texts.install.copyFilesStep + "   -->   *** " + "The installation is damaged or some files are missing." + " ***";
  struct Case {
    const char* what;
    InstallOutcome extraction;
    uint32_t copiesFailed;
    size_t copyErrors;
    std::string programFilesLine;
    std::string status;
  } cases[] = {
      {"program files not written", {false, 2, 0}, 0, 1, failed, texts.requester.copyErrorMessage},
      {"copies failed", {false, 0, 0}, 3, 1, completed, texts.requester.copyErrorMessage},
      {"both", {false, 1, 0}, 1, 1, failed, texts.requester.copyErrorMessage},
      {"damaged package", {true, 0, 0}, 0, 0, damaged, "The installation is damaged or some files are missing."},
      {"damaged and a copy failed",
       {true, 0, 0},
       1,
       1,
       damaged,
       "The installation is damaged or some files are missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.ClearControlItems(kStepList);
    // Hidden as on the install page, so that finishHidden 1 in a snapshot proves the message came
    // before the finished page was shown.
    ui.HideControl(kFinishButton, true);  // as on the install page
    ui.seen.clear();
    ui.messages.clear();
    // Reset so that the previous case's task failures do not leak into this case's Outcome.
    steps.tasksRan = false;
    steps.calls.clear();
    steps.extraction = c.extraction;
    steps.copiesFailedByTasks = c.copiesFailed;
    const InstallOutcome outcome = Install();
    EXPECT_FALSE(InstallationComplete(outcome));
    EXPECT_EQ(outcome.copiesFailed, c.copiesFailed);
    // Exactly one copy error in every case that has written-file or copy failures, and none for a
    // damaged package alone.
    ASSERT_EQ(ui.seen.size(), c.copyErrors);
    if (c.copyErrors == 1) {
      EXPECT_EQ(ui.seen[0].title, texts.requester.copyErrorTitle);
      EXPECT_EQ(ui.seen[0].text, texts.requester.copyErrorMessage);
      EXPECT_EQ(ui.messages[0].flags, 16u);  // an error icon
      EXPECT_EQ(ui.seen[0].finishHidden, 1);
      EXPECT_NE(ui.seen[0].status, texts.page05.installCompleted);
    }
    // Every step after the extraction still ran, but the earlier version's
    // files stay over an incomplete installation.
    ASSERT_GE(steps.calls.size(), 2u);
    // rfind with position 0 only looks for a match at the start, so this checks that the
    // second-to-last call begins with WriteUninstallData.
    EXPECT_EQ(steps.calls[steps.calls.size() - 2].rfind("WriteUninstallData", 0), 0u);
    EXPECT_EQ(steps.calls.back(), "CarryForwardEarlierInstallation");
    EXPECT_EQ(ui.ControlItemText(kStepList, 3), c.programFilesLine);
    EXPECT_EQ(ui.GetControlText(kStatusText), c.status);
    EXPECT_FALSE(ui.IsControlHidden(kFinishButton));
  }
}

// The box is shown only for a program ending in ".exe" in any letter case and ticked from
// startProgram; "Demo" with no extension hides it.
TEST_F(InstallCommandTest, RunProgCheckOnlyForAnExeAndTickedByTheStartProgramFlag) {
  struct Case {
    const char* progExe;
    uint8_t startProgram;
    bool shown;
    int ticked;
  } cases[] = {{"Demo.exe", 1, true, 1}, {"Demo.EXE", 0, true, 0}, {"readme.txt", 1, false, 0}, {"Demo", 1, false, 0}};
  for (const Case& c : cases) {
    ui.HideControl(kRunProgCheck, true);
    ui.SetControlState(kRunProgCheck, 1);  // unticked at the start of the command
    record.config.progExe = c.progExe;
    record.startProgram = c.startProgram;
    Install();
    EXPECT_EQ(ui.IsControlHidden(kRunProgCheck), !c.shown) << c.progExe;
    // The "Demo.EXE" case expects 0 although the box was set to 1 before the run, so its state
    // comes from startProgram and not from what it held before.
    EXPECT_EQ(ui.GetControlState(kRunProgCheck), c.ticked) << c.progExe;
  }
}

// Queues a Cancel click and a close on the wizard before the install; they must be consumed
// without being dispatched.
TEST_F(InstallCommandTest, EventsDuringTheInstallationAreTakenAndDiscarded) {
  ui.Click(kWizardWindow, kCancelButton);
  ui.Close(kWizardWindow);
  record.rebootFlag = 1;
  Install();
  // An empty script shows that both queued events were taken from the queue.
  EXPECT_TRUE(ui.script.empty());
  // Cancel was not dispatched: it would have cleared the restart.
  EXPECT_EQ(record.rebootFlag, 1);
}

// With rollback, a failure puts everything back at the first point it is
// known (after the copy, or at the end for the copies of the user tasks), and
// the steps after that point do not run; a Cancel during the copy ends the
// Install command without a finished page. Without rollback a failure runs to
// the end as before.
TEST_F(InstallCommandTest, AFailureWithRollbackIsPutBackAndTheRestDoesNotRun) {
  // The program-files line expected when files were not written and the failure was put back.
  const std::string failed = texts.install.copyFilesStep + "   -->   *** " + texts.requester.copyErrorMessage + " ***";
  struct Case {
    const char* what;
    bool undoable;
    InstallOutcome extraction;
    uint32_t copiesFailed;
    bool cancel;
    bool putBack;
    bool tasksRun;
    size_t copyErrors;
  } cases[] = {
      {"program files not written", true, {false, 2, 0}, 0, false, true, false, 1},
      {"damaged package", true, {true, 0, 0}, 0, false, true, false, 0},
      {"Cancel during the copy", true, {false, 0, 0}, 0, true, true, false, 0},
      {"a copy of the user tasks failed", true, {false, 0, 0}, 1, false, true, true, 1},
      {"no rollback: goes on to the end", false, {false, 2, 0}, 0, false, false, true, 1},
      {"no rollback: Cancel is not heard", false, {false, 0, 0}, 0, true, false, true, 0},
      {"rollback, nothing failed", true, {false, 0, 0}, 0, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.ClearControlItems(kStepList);
    ui.HideControl(kFinishButton, true);
    // Reset every case: the Cancel case leaves the finished page to the wizard, so the buttons'
    // state could otherwise carry over.
    ui.HideControl(kCancelButton, false);
    ui.seen.clear();
    steps.tasksRan = false;
    steps.calls.clear();
    steps.undoable = c.undoable;
    steps.cancelRequested = c.cancel;
    steps.extraction = c.extraction;
    steps.copiesFailedByTasks = c.copiesFailed;
    // Set before every run so that a put-back clearing it is visible.
    record.rebootFlag = 1;
    const InstallOutcome outcome = Install();
    EXPECT_EQ(outcome.rolledBack, c.putBack);
    // Cancelled is reported only on the rollback path; without rollback a requested Cancel is not
    // acted on.
    EXPECT_EQ(outcome.cancelled, c.putBack && c.cancel);
    EXPECT_EQ(Contains(steps.calls, "EndInstallation undo"), c.putBack);
    if (c.putBack) {
      // Nothing runs after the put-back.
      EXPECT_EQ(steps.calls.back(), "EndInstallation undo");
      EXPECT_EQ(record.rebootFlag, 0);  // nothing changed, no restart owed
    }
    EXPECT_EQ(Contains(steps.calls, "RunUserTasks"), c.tasksRun);
    // In these cases registry values are written exactly when the user tasks run, so both stop at
    // the same failure point.
    EXPECT_EQ(Contains(steps.calls, "HKCU\\"), c.tasksRun);
    EXPECT_EQ(ui.seen.size(), c.copyErrors);
    // A put-back failure ends on the finished page that says so; a Cancel
    // leaves the page to the wizard, which ends.
    EXPECT_EQ(ui.IsControlHidden(kFinishButton), c.putBack && c.cancel);
    if (c.putBack && !c.cancel) {
      EXPECT_EQ(Steps().back(), "Nothing was changed: the earlier state is restored.");
      if (c.extraction.programFilesNotWritten > 0) {
        EXPECT_EQ(ui.ControlItemText(kStepList, 3), failed);
      }
    }
  }
}

// The programs-folder prefix is removed regardless of letter case and the trailing backslash is
// dropped; a folder outside the base keeps its full path without the backslash.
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
  for (const Case& c : cases) EXPECT_EQ(StartMenuForNextInstallation(c.folder, c.base), c.expected) << c.folder;
}

// --- The end sequence after the wizard.

TEST(EndSequence, RestartOrProgramStartAfterTheSetupFolderIsGone) {
  struct Case {
    uint8_t reboot, start;
    const char* installFolder;
    bool programThere;
    const char* last;
    uint8_t noRestart;
  } cases[] = {
      {0, 0, "C:\\Apps\\", true, "RemoveSetupFolder S\\", 0},
      {0, 1, "C:\\Apps\\", true, "StartProgram C:\\Apps\\Demo.exe in C:\\Apps\\", 0},
      {0, 1, "C:\\Apps\\", false, "RemoveSetupFolder S\\", 0},
      {1, 1, "C:\\Apps\\", true, "PromptReboot", 0},
      {1, 0, "", false, "PromptReboot", 0},
      // Before an installation there is no program of this run to start.
      {0, 1, "", true, "RemoveSetupFolder S\\", 0},
      // /NORESTART: no question, and no program start before the restart either.
      {1, 1, "C:\\Apps\\", true, "RemoveSetupFolder S\\", 1},
  };
  for (const Case& c : cases) {
    RunRecord record;
    record.noRestart = c.noRestart;
    record.setupFolder = "S\\";
    record.config.progExe = "Demo.exe";
    record.rebootFlag = c.reboot;
    record.startProgram = c.start;
    record.installFolder = c.installFolder;
    RecordingInstallSteps steps(record);
    // With an empty install folder the path checked is plain "Demo.exe", which is present in that
    // case, so the missing start there comes from the empty folder alone.
    if (c.programThere) steps.files = {std::string(c.installFolder) + "Demo.exe"};
    RunEndSequence(record, false, steps);
    ASSERT_GE(steps.calls.size(), 2u);
    EXPECT_EQ(steps.calls[0], "EndImpersonation");
    EXPECT_EQ(steps.calls[1], "RemoveSetupFolder S\\");
    EXPECT_EQ(steps.calls.back(), c.last) << int(c.reboot) << int(c.start) << c.installFolder;
    // At most three calls: nothing other than the restart question or the program start follows
    // the removal.
    EXPECT_LE(steps.calls.size(), 3u);
  }
}

// The after-setup program, in the end sequence and in the silent
// installation alike: named, its file there, the run mode allowing it, and
// the wizard not cancelled. It runs in the setup folder, before that folder
// is removed.
TEST(AfterSetupProgram, RunsUnderItsConditionsInBothSequences) {
  struct Case {
    int8_t runMode;
    bool fileThere;
    bool cancelled;
    bool runs;
  } cases[] = {{1, true, false, true},   {3, true, false, true},  {2, true, false, false},
               {0, true, false, false},  {4, true, false, false}, {-1, true, false, false},
               {1, false, false, false}, {1, true, true, false},  {3, true, true, false}};
  for (const Case& c : cases) {
    for (bool silent : {false, true}) {
      // Skipped only when silent is true and the case is cancelled, since SilentInstall has no
      // cancel input.
      if (silent && c.cancelled) continue;  // a silent installation cannot be cancelled
      RunRecord record;
      record.setupFolder = "S\\";
      record.config.afterSetup = "after.exe";
      record.config.afterParam = "-done";
      record.runMode = c.runMode;
      // A full path, so the silent run does not refuse the folder and reaches its end.
      record.defaultInstallDir = "C:\\Apps\\MyApp";
      RecordingInstallSteps steps(record);
      // The file is looked for in the setup folder, which is also where the program runs.
      if (c.fileThere) steps.files = {"S\\after.exe"};
      if (silent) {
        (void)SilentInstall(record, steps);
      } else {
        RunEndSequence(record, c.cancelled, steps);
      }
      const auto after = std::find(steps.calls.begin(), steps.calls.end(), "AfterSetup S\\after.exe [-done] in S\\");
      const auto removed = std::find(steps.calls.begin(), steps.calls.end(), "RemoveSetupFolder S\\");
      EXPECT_EQ(after != steps.calls.end(), c.runs)
          << int(c.runMode) << " " << c.fileThere << " " << c.cancelled << " silent " << silent;
      if (c.runs) {
        // Comparing iterators of one vector orders the calls; a removal that never came would be
        // end(), which still sorts after the run.
        EXPECT_LT(after, removed);
      }
      // Also rules out a call to the after-setup program with other arguments or another folder in
      // the cases where it must not run.
      EXPECT_FALSE(Contains(steps.calls, "AfterSetup") && !c.runs);
    }
  }
}

// --- The silent installation.

class SilentInstallTest : public ::testing::Test {
 protected:
  // The record holds what setup.ini gave; settings holds what ApplySettings copies in when the
  // silent run starts.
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
    settings.config.scriptFile = "setup.vbs";
  }

  // A new recording instance per call starts with an empty log, while record and outcome persist
  // between calls within one test.
  std::vector<std::string> Run(const std::set<std::string>& existing = {"C:\\Temp\\{S}\\after.exe",
                                                                        "C:\\Temp\\{S}\\setup.vbs"}) {
    RecordingInstallSteps steps(record);
    steps.settings = settings;
    steps.undoable = undoable;
    steps.extraction = extraction;
    steps.files = existing;
    steps.folderProblem = folderProblem;
    // Kept for the exit-code checks that follow each run.
    outcome = SilentInstall(record, steps);
    return steps.calls;
  }

  std::string folderProblem;
  bool undoable = false;
  InstallOutcome extraction;
  InstallOutcome outcome;
  RunRecord record;
  RunRecord settings;
};

// A silent installation whose copy failed with rollback: put back at once,
// then only the after-setup program and the setup folder's removal; the exit
// code is the failure's own.
TEST_F(SilentInstallTest, AFailedCopyWithRollbackIsPutBackBeforeAnyOtherStep) {
  undoable = true;
  extraction.programFilesNotWritten = 1;
  // A restart flag that the put-back clears, so no restart is owed.
  settings.rebootFlag = 1;
  const std::vector<std::string> expected = {
      "ApplySettings",
      "InstallDir=C:\\Apps\\MyApp\\",
      "Extract into C:\\Apps\\MyApp\\",
      "EndInstallation undo",
      "AfterSetup C:\\Temp\\{S}\\after.exe [-done] in C:\\Temp\\{S}\\",
      "RemoveSetupFolder C:\\Temp\\{S}\\",
  };
  EXPECT_EQ(Run(), expected);
  EXPECT_TRUE(outcome.rolledBack);
  // The put-back leaves nothing changed, so no restart is reported despite rebootFlag.
  EXPECT_FALSE(outcome.restartNeeded);
  EXPECT_EQ(ExitCodeOfInstallation(outcome), ExitCode::kFilesNotWritten);
}

// Unlike the wizard, the silent run registers the uninstall entry before the links, asks for the
// programs folder before the start menu, writes no registry values, and ends with the after-setup
// program and the removal.
TEST_F(SilentInstallTest, EveryStepInOrder) {
  const std::vector<std::string> expected = {
      "ApplySettings",
      "InstallDir=C:\\Apps\\MyApp\\",
      "Extract into C:\\Apps\\MyApp\\",
      "CopyUpdaterLanguage",
      "RegisterUninstall {G} My App \"C:\\Apps\\MyApp\\uninstall.exe\"",
      "CreateDesktopLink My App",
      "ProgramsFolder",
      "CreateStartMenuEntries in C:\\Menu\\Programs\\My Vendor\\My App\\ for My App",
      "RunUserTasks",
      "WriteUninstallData S=C:\\Menu\\Programs\\My Vendor\\My App\\",
      "CarryForwardEarlierInstallation",
      "RunSetupScript C:\\Temp\\{S}\\setup.vbs",
      "RemoveDroppedFiles",
      "AfterSetup C:\\Temp\\{S}\\after.exe [-done] in C:\\Temp\\{S}\\",
      "RemoveSetupFolder C:\\Temp\\{S}\\",
  };
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(record.installFolder, "C:\\Apps\\MyApp\\");
  // The desktop link is recorded for the uninstaller.
  EXPECT_EQ(record.desktopLinkPath, "C:\\Desk\\My App.lnk");
  // The silent run clears the start flag that the settings set to 1, so no program is started.
  EXPECT_EQ(record.startProgram, 0);
  EXPECT_EQ(record.config.startProg, 1);  // setup.ini's value stays as read
}

TEST_F(SilentInstallTest, MinimalInstallation) {
  settings.programLinkName.clear();  // no uninstall entry
  settings.desktopIconDefault = 0;
  settings.startMenuFlag = 0;
  settings.config.scriptFile.clear();
  // A leftover value, which the run clears because the settings turn the start menu off.
  record.startMenuFolder = "stale\\";
  // No after-setup program named, so none runs although its file exists.
  record.config.afterSetup.clear();
  const std::vector<std::string> expected = {
      "ApplySettings",
      "InstallDir=C:\\Apps\\MyApp\\",
      "Extract into C:\\Apps\\MyApp\\",
      "CopyUpdaterLanguage",
      "RunUserTasks",
      "WriteUninstallData S=",
      "CarryForwardEarlierInstallation",
      "RemoveDroppedFiles",
      "RemoveSetupFolder C:\\Temp\\{S}\\",
  };
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(record.startMenuFolder, "");
  EXPECT_EQ(record.desktopLinkPath, "");
}

// An empty link name falls back to the program file's name cut at its first dot: "MyTool.Pro.exe"
// gives "MyTool".
TEST_F(SilentInstallTest, EmptyLinkNameRegistersNothingAndLinksTakeTheProgramName) {
  settings.programLinkName.clear();
  record.config.progExe = "MyTool.Pro.exe";
  const std::vector<std::string> calls = Run();
  EXPECT_FALSE(Contains(calls, "RegisterUninstall"));
  EXPECT_TRUE(Contains(calls, "CreateDesktopLink MyTool"));
  EXPECT_TRUE(Contains(calls, "CreateStartMenuEntries in C:\\Menu\\Programs\\My Vendor\\My App\\ for MyTool"));
  EXPECT_EQ(record.programLinkName, "MyTool");
}

TEST_F(SilentInstallTest, NoUninstallSkipsRegistrationAndData) {
  settings.config.noUninstall = 1;
  const std::vector<std::string> calls = Run();
  EXPECT_FALSE(Contains(calls, "RegisterUninstall"));
  EXPECT_FALSE(Contains(calls, "WriteUninstallData"));
  EXPECT_TRUE(Contains(calls, "RunUserTasks"));
}

// The restart question comes only after the setup folder is removed.
TEST_F(SilentInstallTest, RebootPromptComesLast) {
  settings.rebootFlag = 1;
  const std::vector<std::string> calls = Run();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "PromptReboot");
  EXPECT_EQ(calls[calls.size() - 2], "RemoveSetupFolder C:\\Temp\\{S}\\");
}

// A restart is owed whenever the reboot flag is set, but asked only without unattended and without
// noRestart; the exit code follows whether a restart is owed.
TEST_F(SilentInstallTest, RestartIsOwedAskedOnlyWhenSomebodyMayAnswer) {
  struct Case {
    const char* what;
    uint8_t reboot, unattended, noRestart;
    bool asked, owed;
  } cases[] = {
      {"no Task.Reboot", 0, 0, 0, false, false},    {"no Task.Reboot, unattended", 0, 1, 0, false, false},
      {"/Q with Task.Reboot", 1, 0, 0, true, true}, {"unattended", 1, 1, 0, false, true},
      {"/Q /NORESTART", 1, 0, 1, false, true},      {"unattended /NORESTART", 1, 1, 1, false, true},
  };
  for (const Case& c : cases) {
    settings.rebootFlag = c.reboot;
    record.unattended = c.unattended;
    record.noRestart = c.noRestart;
    EXPECT_EQ(Contains(Run(), "PromptReboot"), c.asked) << c.what;
    EXPECT_EQ(outcome.restartNeeded, c.owed) << c.what;
    EXPECT_EQ(ExitCodeOfInstallation(outcome), c.owed ? ExitCode::kRestartNeeded : ExitCode::kCompleted) << c.what;
  }
}

// Unattended runs ask the folder check first; a refused folder leaves only the settings, the check
// and the setup folder's removal.
TEST_F(SilentInstallTest, UnattendedRunChecksTheFolderAndInstallsNothingIntoARefusedOne) {
  record.unattended = 1;
  folderProblem = "a folder of the system";
  const std::vector<std::string> refused = {"ApplySettings", "CheckFolder C:\\Apps\\MyApp\\",
                                            "RemoveSetupFolder C:\\Temp\\{S}\\"};
  EXPECT_EQ(Run(), refused);
  EXPECT_EQ(ExitCodeOfInstallation(outcome), ExitCode::kFolderRefused);

  // The check answers from folderProblem as it stands when Run builds the steps, so clearing it
  // lets the next run go on.
  folderProblem.clear();
  const std::vector<std::string> calls = Run();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[1], "CheckFolder C:\\Apps\\MyApp\\");
  EXPECT_EQ(calls[2], "InstallDir=C:\\Apps\\MyApp\\");
  EXPECT_EQ(ExitCodeOfInstallation(outcome), ExitCode::kCompleted);

  // /Q alone keeps its old ways: no check of system folders.
  record.unattended = 0;
  folderProblem = "a folder of the system";
  EXPECT_FALSE(Contains(Run(), "CheckFolder"));
  EXPECT_EQ(ExitCodeOfInstallation(outcome), ExitCode::kCompleted);
}

// A folder that is no full path (a folder macro in the wrong case stays in
// it) would be taken from the current folder: /Q refuses it as well.
TEST_F(SilentInstallTest, EverySilentRunRefusesAFolderThatIsNoFullPath) {
  // Relative, drive-relative, rooted-without-drive and unexpanded folders all stop the run before
  // the install folder is set.
  const std::string refusedFolders[] = {"%programfiles%MyApp", "MyApp", "\\Apps\\MyApp", "C:Apps\\MyApp"};
  for (const std::string& folder : refusedFolders) {
    settings.defaultInstallDir = folder;
    const std::vector<std::string> calls = Run();
    EXPECT_EQ(calls, (std::vector<std::string>{"ApplySettings", "RemoveSetupFolder C:\\Temp\\{S}\\"})) << folder;
    EXPECT_EQ(ExitCodeOfInstallation(outcome), ExitCode::kFolderRefused) << folder;
  }
  for (const char* folder : {"D:\\MyApp", "\\\\server\\share\\MyApp"}) {
    settings.defaultInstallDir = folder;
    // A drive path or a share path is accepted and gets a trailing backslash.
    EXPECT_EQ(Run()[1], "InstallDir=" + std::string(folder) + "\\") << folder;
    EXPECT_EQ(ExitCodeOfInstallation(outcome), ExitCode::kCompleted) << folder;
  }
}

// With no setup folder recorded there is nothing to remove, so the removal step is skipped.
TEST_F(SilentInstallTest, UnknownSetupFolderIsNotRemoved) {
  record.setupFolder.clear();
  EXPECT_FALSE(Contains(Run(), "RemoveSetupFolder"));
}

}  // namespace
}  // namespace qv
