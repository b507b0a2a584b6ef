// The installer's exit codes: what an installation achieved and how a start-up
// check ended, turned into the code a deployment tool sees.
#include "driver/exit_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "driver/companion_programs.h"

namespace qv {
namespace {

TEST(ExitCodes, OfAnInstallation) {
  struct Case {
    const char* what;
    InstallOutcome outcome;
    ExitCode code;
  } cases[] = {
      {"everything written", {false, 0, 0}, ExitCode::kCompleted},
      {"a program file not written", {false, 1, 0}, ExitCode::kFilesNotWritten},
      {"a copy failed", {false, 0, 1}, ExitCode::kFilesNotWritten},
      {"damaged package", {true, 0, 0}, ExitCode::kDamagedPackage},
      {"damaged package and files not written", {true, 4, 2}, ExitCode::kDamagedPackage},
      {"a restart owed", {false, 0, 0, true}, ExitCode::kRestartNeeded},
      {"a restart owed, files not written", {false, 1, 0, true}, ExitCode::kFilesNotWritten},
      {"a restart owed, damaged package", {true, 0, 0, true}, ExitCode::kDamagedPackage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeOfInstallation(c.outcome), c.code) << c.what;
    EXPECT_EQ(InstallationComplete(c.outcome), c.code == ExitCode::kCompleted || c.code == ExitCode::kRestartNeeded)
        << c.what;
  }
}

TEST(ExitCodes, OfTheWizard) {
  const InstallOutcome complete;
  const InstallOutcome notWritten{false, 1, 0};
  struct Case {
    const char* what;
    bool installed, cancelled;
    InstallOutcome outcome;
    ExitCode code;
  } cases[] = {
      {"Cancel or a close request before installing", false, false, complete, ExitCode::kWizardCancelled},
      {"Cancel", false, true, complete, ExitCode::kWizardCancelled},
      {"installed, then Finish or a close request", true, false, complete, ExitCode::kCompleted},
      {"installed with files not written", true, false, notWritten, ExitCode::kFilesNotWritten},
      {"installed with a damaged package", true, false, {true, 0, 0}, ExitCode::kDamagedPackage},
      {"cancelled flag after installing", true, true, complete, ExitCode::kWizardCancelled},
  };
  for (const Case& c : cases) EXPECT_EQ(ExitCodeOfWizard(c.installed, c.cancelled, c.outcome), c.code) << c.what;
}

TEST(ExitCodes, OfTheStartupChecksThatEndTheRun) {
  struct Case {
    StartupCheckResult result;
    ExitCode code;
  } cases[] = {
      {StartupCheckResult::CancelledAtWarning, ExitCode::kRunningInstanceCancelled},
      {StartupCheckResult::BeforeSetupVeto, ExitCode::kBeforeSetupVeto},
      {StartupCheckResult::BeforeSetupMissing, ExitCode::kDamagedPackage},
      {StartupCheckResult::BeforeSetupNotStarted, ExitCode::kDamagedPackage},
  };
  for (const Case& c : cases) EXPECT_EQ(ExitCodeOfStartupCheck(c.result), c.code) << static_cast<int>(c.result);
}

// A deployment tool tells the outcomes apart by number alone: each has its
// own, only completion is 0, and 1 (a generic failure elsewhere) is unused.
TEST(ExitCodes, DistinctAndOnlyCompletionIsZero) {
  const ExitCode all[] = {ExitCode::kCompleted,         ExitCode::kDamagedPackage,
                          ExitCode::kFilesNotWritten,   ExitCode::kRunningInstanceCancelled,
                          ExitCode::kBeforeSetupVeto,   ExitCode::kWizardCancelled,
                          ExitCode::kWizardUnavailable, ExitCode::kFolderRefused,
                          ExitCode::kDowngradeRefused,  ExitCode::kRestartNeeded};
  std::set<int> values;
  std::set<std::string> meanings;
  std::set<int> lowBytes;
  for (ExitCode code : all) {
    const int value = ExitCodeValue(code);
    EXPECT_TRUE(values.insert(value).second) << value;
    EXPECT_NE(value, 1);
    EXPECT_EQ(value == 0, code == ExitCode::kCompleted);
    // The log's last line says what each code means, each in its own words.
    EXPECT_TRUE(meanings.insert(ExitCodeMeaning(code)).second) << value;
    // Fits the exit status that POSIX tools (Wine's shell, CI) see, and none
    // collides with another there. The restart code is the exception: it is
    // the value that Windows deployment tools know (3010), and its low byte
    // (194) is still a code of its own.
    if (code != ExitCode::kRestartNeeded) {
      EXPECT_LT(value, 256);
    }
    EXPECT_TRUE(lowBytes.insert(value & 0xFF).second) << value;
  }
}

}  // namespace
}  // namespace qv
