// The running-instance check under Wine: a running copy found by its mutex or
// by its process name, and the warning answered through the real message box.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/companion_programs.h"
#include "platform/process.h"
#include "process_test_support.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {
namespace {

using test::MessageBoxAnswerer;
using test::ScratchFolder;
using test::WaitFor;

int RealMessageBox(const std::string& title, const std::string& text, uint32_t flags) {
  return MessageBoxA(nullptr, text.c_str(), title.c_str(), flags);
}

std::string UniqueName(const char* base) {
  static unsigned counter = 0;
  return std::string(base) + "." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(++counter);
}

class RunningInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    record_.setupFolder = scratch_.Path();
    record_.config.titel = "My App";
    record_.config.progExe = "qv never running.exe";
    texts_.runningWarningTitle = "Quorvel - Warning";
    texts_.runningWarningMessage = "$Titel is running. Close $Titel.";
    texts_.runningWarningHint = "Press OK to go on.";
    services_.showMessage = &RealMessageBox;
    services_.removeSetupFolder = [this](const std::string& folder) { removed_.push_back(folder); };
  }
  void TearDown() override {
    for (StartedProgram& program : started_) {
      program.Stop();
      WaitFor([&] { return !program.Running(); });
    }
  }

  // Starts hold_mutex with `name` and waits until the mutex exists.
  void HoldMutex(const std::string& name) {
    StartedProgram run = StartProgram(test::TestProgram("hold_mutex"), name, "", 0);
    ASSERT_TRUE(run);
    started_.push_back(std::move(run));
    ASSERT_TRUE(WaitFor([&] {
      UniqueKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()));
      return static_cast<bool>(mutex);
    }));
  }

  // Starts a copy of run_until_stopped named `name`.
  void RunCopy(const std::string& name) {
    const std::string copy = test::PlaceProgram("run_until_stopped", programs_.Path(), name);
    StartedProgram run = StartProgram(copy, "", "", 0);
    ASSERT_TRUE(run);
    started_.push_back(std::move(run));
  }

  // A message function that must not be called.
  static int NoMessage(const std::string& title, const std::string&, uint32_t) {
    ADD_FAILURE() << "unexpected message box: " << title;
    return IDOK;
  }

  ScratchFolder scratch_;
  ScratchFolder programs_;
  RunRecord record_;
  RequesterTexts texts_;
  StartupServices services_;
  std::vector<std::string> removed_;
  std::vector<StartedProgram> started_;
};

TEST_F(RunningInstanceTest, MutexHeldElsewhereWarnsAndOkGoesOn) {
  const std::string name = UniqueName("QvAppMutex");
  HoldMutex(name);
  record_.config.mutexString = name;
  MessageBoxAnswerer answer(IDOK);
  EXPECT_EQ(CheckRunningInstance(record_, texts_, services_), StartupCheckResult::Continue);
  const test::SeenMessageBox& seen = answer.Finish();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Quorvel - Warning");
  EXPECT_EQ(seen.text, "My App is running. Close My App.\nPress OK to go on.");
  EXPECT_EQ(seen.defaultButton, IDCANCEL);
  EXPECT_TRUE(RunningInstanceFound(record_.config));
  EXPECT_TRUE(removed_.empty());
}

// A copy run by another user holds a mutex whose access list leaves this user
// out: opening it by name is refused, yet it exists, so a copy runs. The
// mutex here has an empty access list, which refuses everyone the same way.
TEST_F(RunningInstanceTest, MutexThatRefusesThisUserWarnsToo) {
  const std::string name = UniqueName("QvOtherUsersMutex");
  SECURITY_DESCRIPTOR descriptor;
  ACL emptyList;
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(InitializeAcl(&emptyList, sizeof emptyList, ACL_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &emptyList, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  UniqueKernelHandle held(CreateMutexA(&attributes, FALSE, name.c_str()));
  ASSERT_TRUE(held);
  {
    UniqueKernelHandle again(CreateMutexA(nullptr, FALSE, name.c_str()));
    ASSERT_FALSE(again);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  record_.config.mutexString = name;
  MessageBoxAnswerer answer(IDOK);
  EXPECT_EQ(CheckRunningInstance(record_, texts_, services_), StartupCheckResult::Continue);
  const test::SeenMessageBox& seen = answer.Finish();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "My App is running. Close My App.\nPress OK to go on.");
  EXPECT_TRUE(RunningInstanceFound(record_.config));
}

TEST_F(RunningInstanceTest, CancelRemovesTheSetupFolderAndEnds) {
  const std::string name = UniqueName("QvAppMutex");
  HoldMutex(name);
  record_.config.mutexString = name;
  MessageBoxAnswerer answer(IDCANCEL);
  EXPECT_EQ(RunStartupChecks(record_, texts_, services_), StartupCheckResult::CancelledAtWarning);
  EXPECT_TRUE(answer.Finish().found);
  ASSERT_EQ(removed_.size(), 1u);
  EXPECT_EQ(removed_[0], scratch_.Path());
}

TEST_F(RunningInstanceTest, EnterPressesCancelTheDefault) {
  const std::string name = UniqueName("QvAppMutex");
  HoldMutex(name);
  record_.config.mutexString = name;
  MessageBoxAnswerer answer(MessageBoxAnswerer::kPressEnter);
  EXPECT_EQ(CheckRunningInstance(record_, texts_, services_),
            StartupCheckResult::CancelledAtWarning);
  EXPECT_TRUE(answer.Finish().found);
  EXPECT_EQ(removed_.size(), 1u);
}

TEST_F(RunningInstanceTest, FreeMutexIsNotKeptAndTheProcessListIsNotAsked) {
  // The program runs under the name Settings.ProgExe gives, but the mutex way
  // is chosen and nobody holds that mutex: no warning.
  const std::string exe = "QvRunningApp1.exe";
  RunCopy(exe);
  ASSERT_TRUE(ProcessRunning(exe));
  const std::string name = UniqueName("QvFreeMutex");
  record_.config.mutexString = name;
  record_.config.progExe = exe;
  services_.showMessage = &NoMessage;
  EXPECT_FALSE(RunningInstanceFound(record_.config));
  EXPECT_EQ(CheckRunningInstance(record_, texts_, services_), StartupCheckResult::Continue);
  // Neither made the mutex for more than a moment.
  UniqueKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()));
  EXPECT_FALSE(mutex);
}

TEST_F(RunningInstanceTest, ProcessNameFoundInAnyLetterCaseWarns) {
  RunCopy("QVRUNNINGAPP2.EXE");
  record_.config.progExe = "qvrunningapp2.exe";
  texts_.runningWarningMessage = "Still open.";  // without "$Titel": shown unchanged
  MessageBoxAnswerer answer(IDOK);
  EXPECT_EQ(CheckRunningInstance(record_, texts_, services_), StartupCheckResult::Continue);
  const test::SeenMessageBox& seen = answer.Finish();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "Still open.\nPress OK to go on.");
  EXPECT_TRUE(RunningInstanceFound(record_.config));
}

TEST_F(RunningInstanceTest, NothingRunningShowsNothing) {
  services_.showMessage = &NoMessage;
  EXPECT_FALSE(RunningInstanceFound(record_.config));
  EXPECT_EQ(CheckRunningInstance(record_, texts_, services_), StartupCheckResult::Continue);
  record_.config.progExe.clear();  // an empty program name never matches
  EXPECT_FALSE(RunningInstanceFound(record_.config));
  EXPECT_EQ(CheckRunningInstance(record_, texts_, services_), StartupCheckResult::Continue);
}

}  // namespace
}  // namespace qv
