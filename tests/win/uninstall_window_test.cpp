// The uninstaller's window with the real toolkit under Wine, driven by
// control number from a second thread as a user would, with the English texts
// that uninstall.dat carries by default. It also takes the pictures of the
// uninstaller's documentation (the build folder's "screenshots" folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/uninstall_dat_reader.h"
#include "build_paths.h"
#include "driver/uninstall_window_run_win.h"
#include "platform/file.h"
#include "process_test_support.h"
#include "ui/uninstall_window.h"
#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

// Saves pictures when the build folder is known; remembers what it saved.
class Camera {
 public:
  // Without a known build folder, folder_ stays empty, so Shoot does nothing and Enabled reports
  // false.
  Camera() {
    if (!BuildFolder().empty()) {
      folder_ = BuildFolder() + "screenshots\\";
      CreateDirectoryA(folder_.c_str(), nullptr);
    }
  }
  void Shoot(HWND window, const std::string& name) {
    if (folder_.empty() || window == nullptr) return;
    const std::string path = folder_ + name + ".png";
    // A picture counts as saved only when its file is over 1000 bytes, so a failed capture never
    // appears in saved().
    if (SaveWindowImage(window, path) && FileSizeOf(path) > 1000) saved_.push_back(name);
  }
  bool Enabled() const { return !folder_.empty(); }
  const std::vector<std::string>& saved() const { return saved_; }

 private:
  std::string folder_;
  std::vector<std::string> saved_;
};

// Only the program's link name is set; every other text comes from the defaults that the checks
// below expect.
UninstallData DemoData() {
  UninstallData data;
  data.progLink = "Quorvel Demo";
  return data;
}

TEST(UninstallWindowWin, AUserRemovesThroughItByControlNumber) {
  Win32WindowServices ui(GetModuleHandleA(nullptr), 96);
  ASSERT_TRUE(ui.IsReady());
  Camera camera;
  const UninstallWindowTexts texts = UninstallWindowTextsOf(DemoData());

  // What the user saw, checked on the main thread afterwards.
  struct Seen {
    std::string title, info, program, message, deleteAll, ok, cancel, warning, status, ready;
    // Each flag starts opposite to what is expected, so a check that the user thread never reached
    // fails.
    bool progressShownFirst = true, readyShownFirst = true, progressShownAtEnd = false, okShownAtEnd = true;
    bool idsAreNumbers = false;
  } seen;
  int runningChecks = 0;
  std::vector<bool> deleteAllChoices;
  int removals = 0;

  UninstallWindowActions actions;
  // Post-increment: the first call sees 0 and reports the program running, later calls report
  // false, so the count of 2 below means OK was pressed twice.
  actions.programRunning = [&] { return runningChecks++ == 0; };  // running at the first OK only
  // Reports four steps of progress 100 ms apart; after the second step it pumps messages for 300
  // ms so that the picture taken then shows the window repainted.
  actions.remove = [&](bool deleteAll, const UninstallProgress& progress) {
    ++removals;
    deleteAllChoices.push_back(deleteAll);
    for (size_t done = 1; done <= 4; ++done) {
      Sleep(100);
      progress(done, 4);
      if (done == 2) {
        PumpMessagesFor(300);
        camera.Shoot(ui.WindowHandle(kUninstallWindow), "uninstall-3-removing");
      }
    }
    return true;
  };

  // Reads the first screen, presses OK to get the running-program warning, ticks delete-all,
  // presses OK again, waits for Ready and presses it.
  ScriptThread user([&] {
    HWND w = WaitForNumberedWindow(kUninstallWindow);
    if (w == nullptr) return;
    seen.title = WindowTitle(w);
    seen.info = ControlText(w, kUninstallInfoLabel);
    seen.program = ControlText(w, kUninstallProgramLabel);
    seen.message = ControlText(w, kUninstallMessageLabel);
    seen.deleteAll = ControlText(w, kUninstallDeleteAllCheck);
    seen.ok = ControlText(w, kUninstallOkButton);
    seen.cancel = ControlText(w, kUninstallCancelButton);
    seen.progressShownFirst = IsControlVisible(w, kUninstallProgressBar);
    seen.readyShownFirst = IsControlVisible(w, kUninstallReadyButton);
    HWND ok = FindControl(w, kUninstallOkButton);
    // The window identifier of the OK button must equal its control number.
    seen.idsAreNumbers = ok != nullptr && GetDlgCtrlID(ok) == kUninstallOkButton;
    Sleep(300);
    camera.Shoot(w, "uninstall-1-confirm");

    ClickButton(w, kUninstallOkButton);
    // The status label stays empty until the running-program warning arrives.
    WaitFor([&] { return !ControlText(w, kUninstallStatusLabel).empty(); });
    seen.warning = ControlText(w, kUninstallStatusLabel);
    Sleep(300);
    camera.Shoot(w, "uninstall-2-program-running");

    SetCheck(w, kUninstallDeleteAllCheck, true);
    ClickButton(w, kUninstallOkButton);
    // The Ready button must appear once removal has finished, which ends the wait.
    WaitFor([&] { return IsControlVisible(w, kUninstallReadyButton); });
    seen.status = ControlText(w, kUninstallStatusLabel);
    seen.ready = ControlText(w, kUninstallReadyButton);
    seen.progressShownAtEnd = IsControlVisible(w, kUninstallProgressBar);
    seen.okShownAtEnd = IsControlVisible(w, kUninstallOkButton);
    Sleep(300);
    camera.Shoot(w, "uninstall-4-ready");
    if (!ClickButton(w, kUninstallReadyButton)) AbandonWindows();
  });
  const UninstallWindowOutcome outcome = RunUninstallWindow(ui, texts, actions);
  user.Join();

  EXPECT_EQ(outcome, UninstallWindowOutcome::Removed);
  EXPECT_EQ(seen.title, " uninstall Program");
  EXPECT_EQ(seen.info, "Remove the following Program from your computer:");
  EXPECT_EQ(seen.program, "Quorvel Demo");
  EXPECT_EQ(seen.message, "Program files And registry entries will be removed.");
  EXPECT_EQ(seen.deleteAll, "Delete all(!) files in the directory (including user files).");
  EXPECT_EQ(seen.ok, "OK");
  EXPECT_EQ(seen.cancel, "Cancel");
  EXPECT_TRUE(seen.idsAreNumbers);
  EXPECT_FALSE(seen.progressShownFirst);
  EXPECT_FALSE(seen.readyShownFirst);
  // "|" in the Mutex text is a line break.
  EXPECT_EQ(seen.warning, "Close Program first!\nThen press OK!");
  // One check per OK press; the first found the program running, so no removal started then.
  EXPECT_EQ(runningChecks, 2);
  EXPECT_EQ(removals, 1);
  // The only removal carried the delete-all box as ticked before the second OK.
  EXPECT_EQ(deleteAllChoices, std::vector<bool>{true});
  EXPECT_EQ(seen.status, "Uninstalling completed.");
  EXPECT_EQ(seen.ready, "Ready");
  EXPECT_TRUE(seen.progressShownAtEnd);
  // At the end the progress bar stays visible while OK is hidden, leaving Ready to finish.
  EXPECT_FALSE(seen.okShownAtEnd);
  EXPECT_FALSE(ui.IsNumberedWindow(kUninstallWindow));
  // Pictures are compared only when a build folder is known, in the order of the steps that took
  // them.
  if (camera.Enabled()) {
    EXPECT_EQ(camera.saved(), (std::vector<std::string>{"uninstall-1-confirm", "uninstall-2-program-running",
                                                        "uninstall-3-removing", "uninstall-4-ready"}));
  }
}

TEST(UninstallWindowWin, TheCloseBoxCancels) {
  Win32WindowServices ui(GetModuleHandleA(nullptr), 96);
  ASSERT_TRUE(ui.IsReady());
  int removals = 0;
  UninstallWindowActions actions;
  actions.programRunning = [] { return false; };
  // Counts calls to the removal action; closing the window must never reach it.
  actions.remove = [&](bool, const UninstallProgress&) { return ++removals > 0; };
  ScriptThread user([] {
    // Requests a close through the close box without touching any button.
    if (HWND w = WaitForNumberedWindow(kUninstallWindow)) RequestClose(w);
  });
  EXPECT_EQ(RunUninstallWindow(ui, UninstallWindowTextsOf(DemoData()), actions), UninstallWindowOutcome::Cancelled);
  user.Join();
  EXPECT_EQ(removals, 0);
}

}  // namespace
}  // namespace qv
