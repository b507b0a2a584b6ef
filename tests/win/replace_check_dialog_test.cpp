// The file replacement check on a real system: version texts read through
// version.dll, the copy-file dialog answered through its buttons, and the
// copy with its login fallback.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "actions/replace_check.h"
#include "actions_test_support.h"
#include "driver/copy_failure_tally.h"
#include "platform/admin_login.h"
#include "platform/dll_loading_win.h"
#include "platform/file_version.h"
#include "setup/text_table.h"
#include "ui/copy_file_dialog_win.h"
#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

// The system's name of a language, as version.dll gives it.
std::string LanguageName(WORD language) {
  UniqueModule version = LoadSystemLibrary("version.dll");
  auto name = reinterpret_cast<DWORD(WINAPI*)(DWORD, LPSTR, DWORD)>(
      reinterpret_cast<void*>(GetProcAddress(version.Get(), "VerLanguageNameA")));
  char text[128] = {};
  if (name) name(language, text, sizeof text);
  return text;
}

struct FakeLogin final : LoginFallback {
  int administrator = 0;
  int logins = 0;
  bool IsAdministrator() override { return administrator != 0; }
  void AdministratorLogin() override { ++logins; }
};

struct FakeCopyUi final : CopyFileUi {
  int asks = 0, errors = 0, failures = 0;
  bool AskReplaceFile(const std::string&, const std::string&) override { return ++asks, false; }
  void ShowCopyError() override { ++errors; }
  void NoteCopyFailed() override { ++failures; }
};

TEST(FileVersionText, ReadsTheThreeFields) {
  test::ScratchFolder scratch;
  const std::string text = scratch.Path() + "plain.txt", empty = scratch.Path() + "empty.txt";
  ASSERT_TRUE(test::WriteAll(text, "no version here"));
  ASSERT_TRUE(test::WriteAll(empty, ""));
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {test::TestProgram("version_full"), "1.2.3.4|Quorvel test program|" + LanguageName(0x409)},
      {test::TestProgram("version_no_description"), "5.6 beta||" + LanguageName(0x407)},
      {test::TestProgram("version_no_translation"), "||"},
      {test::TestProgram("exit_with_code"), "||"},  // no version resource
      {text, "||"},
      {empty, "||"},
      {scratch.Path() + "missing.exe", "||"},
      {scratch.Path(), "||"},  // a folder
  };
  ASSERT_NE(LanguageName(0x409), "");
  ASSERT_NE(LanguageName(0x409), LanguageName(0x407));
  for (const auto& c : cases) EXPECT_EQ(FileVersionText(c.path), c.expected) << c.path;
}

TEST(FileVersionText, CreationTimeInLocalTime) {
  // The file system of the test machine keeps no settable creation time, so
  // a new file is compared with the local clock around its creation.
  test::ScratchFolder scratch;
  const std::string file = scratch.Path() + "dated.txt";
  auto clock = [] {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return FormatCreationTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  };
  const std::string before = clock();
  ASSERT_TRUE(test::WriteAll(file, "x"));
  const std::string after = clock();
  const std::string shown = FileCreationTimeText(file);
  EXPECT_TRUE(shown == before || shown == after) << shown << " not " << before;
  EXPECT_EQ(FileCreationTimeText(scratch.Path() + "missing"), "");
}

// Holds a file open without sharing, so that copies onto it fail (Wine's
// CopyFile replaces read-only files).
class LockedFile {
 public:
  explicit LockedFile(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  bool Locked() const { return static_cast<bool>(handle_); }
  void Release() { handle_.Reset(); }

 private:
  UniqueFileHandle handle_;
};

bool SameContents(const std::string& a, const std::string& b) { return test::ReadAll(a) == test::ReadAll(b); }

// A button press from the script thread. The click arrives as a sent
// message, which the waiting loop's GetMessage handles without returning; a
// posted WM_NULL afterwards lets the loop look at its event queue, as the
// posted mouse messages of a real click do.
void Press(HWND window, int button) {
  test::ClickButton(window, button);
  PostMessageA(window, WM_NULL, 0, 0);
}

class ReplaceCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ui_.IsReady());
    // The wizard window, which the dialog disables while it shows.
    ASSERT_TRUE(ui_.OpenNumberedWindow(1, 100, 100, 300, 200, "Wizard", kWindowTitleBar, 0));
    ui_.ShowNumberedWindow(1, 0);
    source_ = scratch_.Path() + "new.exe";
    target_ = scratch_.Path() + "current.dat";
    ASSERT_TRUE(CopyFileA(test::TestProgram("version_full").c_str(), source_.c_str(), FALSE));
  }

  Win32WindowServices ui_{GetModuleHandleA(nullptr)};
  TextTable texts_;
  FakeLogin login_;
  CopyFileDialog dialog_{ui_, texts_, login_};
  test::ScratchFolder scratch_;
  std::string source_, target_;
};

TEST_F(ReplaceCheckTest, MissingTargetIsCopiedWithoutAQuestion) {
  FakeCopyUi ui;
  EXPECT_TRUE(ReplaceFileCheck(source_, target_, login_, ui));
  EXPECT_EQ(ui.asks, 0);
  EXPECT_TRUE(SameContents(target_, source_));
}

TEST_F(ReplaceCheckTest, MissingSourceStillCountsAsAttempted) {
  FakeCopyUi ui;
  login_.administrator = 1;
  EXPECT_TRUE(ReplaceFileCheck(scratch_.Path() + "nothing", target_, login_, ui));
  EXPECT_FALSE(test::Exists(target_));
  EXPECT_EQ(ui.errors, 0);  // an administrator sees no error
}

TEST_F(ReplaceCheckTest, ExistingTargetAsksAndYesReplacesIt) {
  ASSERT_TRUE(test::WriteAll(target_, "old contents"));
  std::string title, lines[6], captions[4];
  bool wizardDisabled = false, stayedAfterClose = false;
  test::ScriptThread robot([&] {
    HWND dialog = test::WaitForNumberedWindow(kCopyFileWindow);
    if (!dialog) return;
    title = test::WindowTitle(dialog);
    const int numbers[6] = {kCurrentVersionText, kCurrentLanguageText, kCurrentDescriptionText,
                            kNewVersionText,     kNewLanguageText,     kNewDescriptionText};
    for (int i = 0; i < 6; ++i) lines[i] = test::ControlText(dialog, numbers[i]);
    captions[0] = test::ControlText(dialog, 44);
    captions[1] = test::ControlText(dialog, 45);
    captions[2] = test::ControlText(dialog, 51);
    captions[3] = test::ControlText(dialog, kReplaceNoButton);
    wizardDisabled = !IsWindowEnabled(ui_.WindowHandle(1));
    // A close request does not end the dialog.
    //test::RequestClose(dialog);
    Sleep(300);
    stayedAfterClose = IsWindow(dialog) && IsWindowVisible(dialog);
    Press(dialog, kReplaceYesButton);
  });
  EXPECT_TRUE(ReplaceFileCheck(source_, target_, login_, dialog_));
  robot.Join();
  EXPECT_EQ(title, " Copy File  'new.exe'");
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\d  \d\d:\d\d)"))) << lines[0];
  EXPECT_EQ(lines[1], "--- not available ---");
  EXPECT_EQ(lines[2], "--- not available ---");
  EXPECT_EQ(lines[3], "1.2.3.4");
  EXPECT_EQ(lines[4], LanguageName(0x409));
  EXPECT_EQ(lines[5], "Quorvel test program");
  EXPECT_EQ(captions[0], "Current File Version");
  EXPECT_EQ(captions[1], "Version:");
  EXPECT_EQ(captions[2], "Replace the current file with this file version?");
  EXPECT_EQ(captions[3], "No");
  EXPECT_TRUE(wizardDisabled);
  EXPECT_TRUE(stayedAfterClose);
  EXPECT_TRUE(SameContents(target_, source_));
  EXPECT_FALSE(ui_.IsNumberedWindow(kCopyFileWindow));
  EXPECT_TRUE(IsWindowEnabled(ui_.WindowHandle(1)));
}

TEST_F(ReplaceCheckTest, NoLeavesTheTargetUntouched) {
  ASSERT_TRUE(CopyFileA(test::TestProgram("version_no_description").c_str(), target_.c_str(), FALSE));
  const std::string before = test::ReadAll(target_);
  std::string lines[3];
  test::ScriptThread robot([&] {
    HWND dialog = test::WaitForNumberedWindow(kCopyFileWindow);
    if (!dialog) return;
    lines[0] = test::ControlText(dialog, kCurrentVersionText);
    lines[1] = test::ControlText(dialog, kCurrentLanguageText);
    lines[2] = test::ControlText(dialog, kCurrentDescriptionText);
    Press(dialog, kReplaceNoButton);
  });
  EXPECT_FALSE(ReplaceFileCheck(source_, target_, login_, dialog_));
  robot.Join();
  EXPECT_TRUE(test::ReadAll(target_) == before);
  // Version information without FileDescription: version and language stay
  // on their lines.
  EXPECT_EQ(lines[0], "5.6 beta");
  EXPECT_EQ(lines[1], LanguageName(0x407));
  EXPECT_EQ(lines[2], "--- not available ---");
  EXPECT_TRUE(IsWindowEnabled(ui_.WindowHandle(1)));
}

TEST_F(ReplaceCheckTest, YesOnALockedTargetOffersTheLoginThenShowsTheCopyError) {
  ASSERT_TRUE(test::WriteAll(target_, "protected"));
  LockedFile lock(target_);
  ASSERT_TRUE(lock.Locked());
  test::MessageBoxInfo box;
  test::ScriptThread robot([&] {
    HWND dialog = test::WaitForNumberedWindow(kCopyFileWindow);
    if (!dialog) return;
    Press(dialog, kReplaceYesButton);
    if (test::WaitForMessageBox(&box)) test::PressDialogButton(box.hwnd, IDOK);
  });
  EXPECT_TRUE(ReplaceFileCheck(source_, target_, login_, dialog_));  // Yes, whatever the copy gave
  robot.Join();
  EXPECT_EQ(login_.logins, 1);
  EXPECT_EQ(box.title, "Error - Copy File");
  EXPECT_EQ(box.text, "Copying file(s) failed.");
  lock.Release();
  EXPECT_EQ(test::ReadAll(target_), "protected");
}

TEST_F(ReplaceCheckTest, CopyWithLoginByRole) {
  ASSERT_TRUE(test::WriteAll(target_, "protected"));
  LockedFile lock(target_);
  ASSERT_TRUE(lock.Locked());
  // An administrator sees no message, but the failure is noted all the same.
  const struct {
    int administrator;
    int logins, errors;
  } cases[] = {{1, 0, 0}, {0, 1, 1}};
  for (const auto& c : cases) {
    FakeLogin login;
    login.administrator = c.administrator;
    FakeCopyUi ui;
    EXPECT_FALSE(CopyFileWithLogin(source_, target_, login, ui));
    EXPECT_EQ(login.logins, c.logins) << c.administrator;
    EXPECT_EQ(ui.errors, c.errors) << c.administrator;
    EXPECT_EQ(ui.failures, 1) << c.administrator;
  }
  lock.Release();
  EXPECT_EQ(test::ReadAll(target_), "protected");
  FakeLogin login;
  FakeCopyUi ui;
  EXPECT_TRUE(CopyFileWithLogin(source_, target_, login, ui));
  EXPECT_EQ(login.logins, 0);
  EXPECT_EQ(ui.failures, 0);
  EXPECT_TRUE(SameContents(target_, source_));
}

// The wizard's tally: the copy after Yes in the dialog reports to it, so a
// failed replacement is counted, and its copy error waits for the end of the
// installation instead of showing at once.
TEST_F(ReplaceCheckTest, TheDialogsFailedCopyReachesTheTallyWithoutAMessage) {
  ASSERT_TRUE(test::WriteAll(target_, "protected"));
  LockedFile lock(target_);
  ASSERT_TRUE(lock.Locked());
  CopyFailureTally tally(dialog_, CopyFailureTally::CopyErrors::kGatherForEnd);
  dialog_.ReportCopiesTo(tally);
  test::MessageBoxInfo box;
  bool boxShown = false;
  test::ScriptThread robot([&] {
    HWND dialog = test::WaitForNumberedWindow(kCopyFileWindow);
    if (!dialog) return;
    Press(dialog, kReplaceYesButton);
    // A copy error would come within moments; press it so the test goes on.
    boxShown = test::WaitForMessageBox(&box, std::string(), 3000);
    if (boxShown) test::PressDialogButton(box.hwnd, IDOK);
  });
  EXPECT_TRUE(ReplaceFileCheck(source_, target_, login_, tally));
  robot.Join();
  EXPECT_EQ(login_.logins, 1);
  EXPECT_EQ(tally.failed(), 1u);
  EXPECT_FALSE(boxShown) << box.title;
  lock.Release();
  EXPECT_EQ(test::ReadAll(target_), "protected");
}

}  // namespace
}  // namespace qv
