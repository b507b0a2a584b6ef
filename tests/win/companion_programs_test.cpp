// The before-, while- and after-setup programs under Wine, with copies of the
// test programs placed in a scratch setup folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/companion_programs.h"
#include "platform/process.h"
#include "process_test_support.h"
#include "setup/run_record.h"

namespace qv {
namespace {

using test::ReadAll;
using test::ScratchFolder;
using test::WaitFor;

// One message the fixture's show_ function was asked to display, kept so a test can check title,
// text and flags without a real message box.
struct ShownMessage {
  std::string title, text;
  uint32_t flags;
};

class CompanionProgramsTest : public testing::Test {
 protected:
  // Each test gets a fresh scratch folder as its setup folder.
  void SetUp() override {
    setup_ = scratch_.Path();
    record_.setupFolder = setup_;
    probeFile_ = setup_ + "probe.txt";
    // QV_PROBE_FILE tells the write_probe program where to write the command line and folders it
    // received.
    SetEnvironmentVariableA("QV_PROBE_FILE", probeFile_.c_str());
    // Every message is recorded and answered with IDOK, so no window appears.
    show_ = [this](const std::string& title, const std::string& text, uint32_t flags) {
      shown_.push_back({title, text, flags});
      return IDOK;
    };
  }
  // Clears the probe variable so later tests do not inherit it, and stops any while-setup program
  // a test left running, waiting until it has ended.
  void TearDown() override {
    SetEnvironmentVariableA("QV_PROBE_FILE", nullptr);
    if (whileSetup_.Running()) {
      whileSetup_.Stop();
      WaitFor([&] { return !whileSetup_.Running(); });
    }
  }

  // Each failure path checked with this helper must show exactly one message, the
  // damaged-installation error.
  void ExpectDamagedMessage() {
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].title, " Quorvel  -  Error");
    EXPECT_EQ(shown_[0].text, "The installation is damaged or some files are missing.   ");
    EXPECT_EQ(shown_[0].flags, 16u);
  }

  ScratchFolder scratch_;
  std::string setup_;
  std::string probeFile_;
  RunRecord record_;
  StartedProgram whileSetup_;  // as the wizard keeps it
  std::vector<ShownMessage> shown_;
  MessageFunction show_;
};

TEST_F(CompanionProgramsTest, NoBeforeSetupProgramGoesOn) {
  // With no beforeSetup name configured, nothing runs and no message is shown.
  EXPECT_EQ(RunBeforeSetupProgram(record_, show_), StartupCheckResult::Continue);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(CompanionProgramsTest, MissingBeforeSetupProgramIsADamagedInstallationInAnyRunMode) {
  record_.config.beforeSetup = "before.exe";
  record_.runMode = 0;
  record_.config.prgFlag = 0;  // it would not even run
  // The file check comes before the run-mode rules, so even a configuration that would skip the
  // program reports it missing.
  EXPECT_EQ(RunBeforeSetupProgram(record_, show_), StartupCheckResult::BeforeSetupMissing);
  ExpectDamagedMessage();
  EXPECT_TRUE(test::Exists(setup_));  // the setup folder is left in place
}

TEST_F(CompanionProgramsTest, FolderOfThatNameDoesNotCount) {
  record_.config.beforeSetup = "before.exe";
  // A directory with the program's name fails the check just as an absent file does.
  ASSERT_TRUE(CreateDirectoryA((setup_ + "before.exe").c_str(), nullptr));
  EXPECT_EQ(RunBeforeSetupProgram(record_, show_), StartupCheckResult::BeforeSetupMissing);
  ExpectDamagedMessage();
}

TEST_F(CompanionProgramsTest, ExitCodeOneVetoesTheInstallation) {
  test::PlaceProgram("exit_with_code", setup_, "before.exe");
  record_.config.beforeSetup = "before.exe";
  // The parameters become exit_with_code's exit code. Only 1 vetoes; 257 has 1 as its low byte, so
  // its Continue shows that the whole code is compared.
  const struct {
    const char* code;
    StartupCheckResult result;
  } cases[] = {{"1", StartupCheckResult::BeforeSetupVeto},
               {"0", StartupCheckResult::Continue},
               {"2", StartupCheckResult::Continue},
               {"257", StartupCheckResult::Continue}};
  for (const auto& c : cases) {
    record_.config.beforeParam = c.code;
    EXPECT_EQ(RunBeforeSetupProgram(record_, show_), c.result) << c.code;
  }
  EXPECT_TRUE(shown_.empty());
  // The program stays in the setup folder after it ran.
  EXPECT_TRUE(test::Exists(setup_ + "before.exe"));
}

TEST_F(CompanionProgramsTest, BeforeSetupRunsUnderTheRunModeRules) {
  // The program vetoes whenever it runs, so the outcome tells whether it ran.
  test::PlaceProgram("exit_with_code", setup_, "before.exe");
  record_.config.beforeSetup = "before.exe";
  record_.config.beforeParam = "1";
  const struct {
    int8_t runMode;
    int32_t prgFlag;
    bool runs;
  } cases[] = {{1, 0, true},  {2, 0, true},  {3, 0, false}, {0, 0, false},
               {-1, 0, false}, {3, 1, true}, {0, 1, true},  {-1, -1, true}};
  for (const auto& c : cases) {
    record_.runMode = c.runMode;
    record_.config.prgFlag = c.prgFlag;
    EXPECT_EQ(RunBeforeSetupProgram(record_, show_),
              c.runs ? StartupCheckResult::BeforeSetupVeto : StartupCheckResult::Continue)
        << int(c.runMode) << "/" << c.prgFlag;
  }
}

TEST_F(CompanionProgramsTest, BeforeSetupGetsItsParametersAndTheSetupFolder) {
  test::PlaceProgram("write_probe", setup_, "before.exe");
  record_.config.beforeSetup = "before.exe";
  record_.config.beforeParam = "/lang 9";
  // SetupExeDir is set only around the call; the probe's line for it shows that the child inherits
  // the installer's environment.
  SetEnvironmentVariableA("SetupExeDir", "C:\\Downloads\\");
  EXPECT_EQ(RunBeforeSetupProgram(record_, show_), StartupCheckResult::Continue);
  SetEnvironmentVariableA("SetupExeDir", nullptr);
  const std::string probe = ReadAll(probeFile_);
  // The probe's first line is the command line: the program's full path in quotes, then the
  // parameters.
  EXPECT_EQ(probe.substr(0, probe.find('\n')),
            "\"" + setup_ + "before.exe\" /lang 9");
  // The setup folder also appears, without its trailing backslash, on a line of its own.
  EXPECT_NE(probe.find("\n" + test::WithoutBackslash(setup_) + "\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("\nC:\\Downloads\\\n"), std::string::npos) << probe;
}

TEST_F(CompanionProgramsTest, BeforeSetupThatCannotBeStartedEndsAsDamaged) {
  // The file is there, but it is neither a program nor a document the shell knows.
  ASSERT_TRUE(test::WriteAll(setup_ + "before.qvx", "not a program"));
  record_.config.beforeSetup = "before.qvx";
  // A file that exists but cannot be started gets its own result, yet shows the same
  // damaged-installation message.
  EXPECT_EQ(RunBeforeSetupProgram(record_, show_), StartupCheckResult::BeforeSetupNotStarted);
  ExpectDamagedMessage();
}

TEST_F(CompanionProgramsTest, WhileSetupProgramStopsAtCancelOrFinish) {
  test::PlaceProgram("run_until_stopped", setup_, "QvWhile1.exe");
  record_.config.whileSetup = "QvWhile1.exe";
  // The StartedProgram is held in the fixture, so TearDown can stop it if an assertion ends the
  // test early.
  whileSetup_ = StartWhileSetupProgram(record_);
  ASSERT_TRUE(whileSetup_);
  EXPECT_TRUE(whileSetup_.Running());
  // Stopping ends the process and releases the handle, which leaves whileSetup_ false.
  StopWhileSetupProgram(whileSetup_);
  EXPECT_FALSE(whileSetup_);  // released
  // The check goes by process name, because the handle is already released.
  EXPECT_TRUE(WaitFor([] { return !ProcessRunning("QvWhile1.exe"); }));
  StopWhileSetupProgram(whileSetup_);  // a second stop finds nothing to do
}

TEST_F(CompanionProgramsTest, WhileSetupProgramGetsItsParametersAndTheSetupFolder) {
  test::PlaceProgram("write_probe", setup_, "while.exe");
  record_.config.whileSetup = "while.exe";
  record_.config.whileParam = "/show 2";
  whileSetup_ = StartWhileSetupProgram(record_);
  ASSERT_TRUE(whileSetup_);
  // write_probe ends by itself once it has written the probe.
  ASSERT_TRUE(WaitFor([&] { return !whileSetup_.Running(); }));
  const std::string probe = ReadAll(probeFile_);
  EXPECT_EQ(probe.substr(0, probe.find('\n')), "\"" + setup_ + "while.exe\" /show 2");
  EXPECT_NE(probe.find("\n" + test::WithoutBackslash(setup_) + "\n"), std::string::npos) << probe;
}

TEST_F(CompanionProgramsTest, WhileSetupProgramThatEndedIsReleasedAtFinish) {
  test::PlaceProgram("exit_with_code", setup_, "while.exe");
  record_.config.whileSetup = "while.exe";
  record_.config.whileParam = "0";
  whileSetup_ = StartWhileSetupProgram(record_);
  ASSERT_TRUE(whileSetup_);
  ASSERT_TRUE(WaitFor([&] { return !whileSetup_.Running(); }));
  // A program that already ended still needs the stop call at finish to release its handle.
  EXPECT_EQ(whileSetup_.ExitCode(), 0u);
  StopWhileSetupProgram(whileSetup_);
  EXPECT_FALSE(whileSetup_);
}

TEST_F(CompanionProgramsTest, CloseRequestStopsItOnlyWithStartQV) {
  test::PlaceProgram("run_until_stopped", setup_, "QvWhile2.exe");
  record_.config.whileSetup = "QvWhile2.exe";
  whileSetup_ = StartWhileSetupProgram(record_);
  ASSERT_TRUE(whileSetup_.Running());

  StopWhileSetupProgramAtClose(record_, whileSetup_);  // no "StartQV.exe": it keeps running
  EXPECT_TRUE(whileSetup_.Running());

  // An empty file of that name in the setup folder is enough to switch the close behaviour on.
  ASSERT_TRUE(test::WriteAll(setup_ + "StartQV.exe", ""));
  StopWhileSetupProgramAtClose(record_, whileSetup_);
  EXPECT_TRUE(WaitFor([&] { return !whileSetup_.Running(); }));
  EXPECT_EQ(whileSetup_.ExitCode(), 0xFFFFFFFFu);
  // Unlike StopWhileSetupProgram, the stop at close keeps the handle, so ExitCode and ProcessId
  // stay readable.
  EXPECT_TRUE(whileSetup_);  // stopped, but not released
  EXPECT_GT(whileSetup_.ProcessId(), 0);
}

TEST_F(CompanionProgramsTest, MissingWhileSetupProgramGivesNothing) {
  record_.config.whileSetup = "while.exe";
  // No file, a folder of that name and an empty name each give an empty StartedProgram.
  EXPECT_FALSE(StartWhileSetupProgram(record_));
  ASSERT_TRUE(CreateDirectoryA((setup_ + "while.exe").c_str(), nullptr));  // a folder is no program
  EXPECT_FALSE(StartWhileSetupProgram(record_));
  record_.config.whileSetup.clear();
  EXPECT_FALSE(StartWhileSetupProgram(record_));
  // Stopping nothing is harmless, also with "StartQV.exe" present.
  ASSERT_TRUE(test::WriteAll(setup_ + "StartQV.exe", ""));
  StopWhileSetupProgram(whileSetup_);
  StopWhileSetupProgramAtClose(record_, whileSetup_);
  EXPECT_FALSE(whileSetup_);
}

}  // namespace
}  // namespace qv
