// The page flow on the real wizard window under Wine, driven through the
// window driver by control number as a user would: the licence options and
// NextButton, the folder field completed when it loses the real focus, the
// no-start-menu check box, the folder chooser's cancel, and Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/page_flow.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window.h"
#include "ui/wizard_window_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

// Preset choices, documents that exist, and nothing done to the machine.
class QuietHost : public WizardHost {
 public:
  QuietHost(Win32WindowServices& ui, RunRecord& record) : ui_(ui), record_(record) {}
  // Records, in order, the host actions that stop, remove or install something; only the three
  // overrides below append to it.
  std::vector<std::string> calls;
  void InstallWindowCallback() override {}
  // Only the licence file under the setupFolder the test sets reports as existing.
  bool FileExists(const std::string& path) override { return path == "S\\licence.txt"; }
  void LoadDocument(int pane, const std::string&) override { ui_.SetControlText(pane, "The licence."); }
  // programFolderName "MyApp" is what the folder fields are completed with later in the test.
  void ApplySettings() override {
    record_.defaultInstallDir = "C:\\Program Files\\MyApp";
    record_.programFolderName = "MyApp";
    record_.startMenuName = "MyApp";
    record_.startMenuFlag = 1;
  }
  // The expected record.startMenuFolder is this folder plus "MyApp\\".
  std::string UserProgramsFolder() override { return "C:\\Programs\\"; }
  void DrawSeparatorLine() override { qv::DrawSeparatorLine(ui_); }
  void StartWhileSetupProgram() override {}
  void StopWhileSetupProgram() override { calls.push_back("stop-while"); }
  void StopWhileSetupProgramAtClose() override {}
  void RemoveSetupFolder() override { calls.push_back("remove-setup-folder"); }
  void OpenHomepage(const std::string&) override {}
  std::string BrowseStartMenuFolder() override { return std::string(); }
  void Install(const std::string&) override { calls.push_back("install"); }

 private:
  Win32WindowServices& ui_;
  RunRecord& record_;
};

// Polls up to 250 times every 20 ms, about five seconds in all.
template <typename Test>
bool Eventually(Test test) {
  for (int i = 0; i < 250; ++i) {
    if (test()) return true;
    Sleep(20);
  }
  return false;
}

TEST(WizardPageFlowWin, AUserOnTheRealWindow) {
  Win32WindowServices ui(GetModuleHandleA(nullptr), 96);
  RunRecord record;
  record.setupFolder = "S\\";
  TextTable texts;
  WizardColourRegistry colours(ui);
  ASSERT_EQ(BuildWizardWindow(ui, texts, "MyApp 1.0", colours), 1);
  QuietHost host(ui, record);
  WizardFlow flow;
  // PrepareWizard has to run before RunWizardLoop, on the same window, record and flow.
  PrepareWizard(ui, record, texts, host, flow);

  // Written only by the script thread and read after Join, so no locking is needed.
  struct Seen {
    bool licenceShown = false, nextDisabledAtFirst = false, nextEnabledAfterYes = false;
    bool nextDisabledAfterNo = false, settingsShown = false;
    std::string completed, untouched, menuCompleted;
    bool menuDisabled = false, menuEnabledAgain = false, chooserCame = false;
    std::string afterChooser;
  } seen;
  ScriptThread user([&] {
    HWND w = WaitForNumberedWindow(kWizardWindow);
    if (w == nullptr) return;
    // Moves from the welcome page to the licence page, where Next stays disabled until the Yes
    // option is checked.
    ClickButton(w, kNextButton);
    seen.licenceShown = Eventually([&] { return IsControlShown(w, kLicenceText); });
    seen.nextDisabledAtFirst = !IsControlEnabled(w, kNextButton);
    SetCheck(w, kAcceptYesOption, true);
    seen.nextEnabledAfterYes = Eventually([&] { return IsControlEnabled(w, kNextButton); });
    SetCheck(w, kAcceptNoOption, true);
    seen.nextDisabledAfterNo = Eventually([&] { return !IsControlEnabled(w, kNextButton); });
    SetCheck(w, kAcceptYesOption, true);
    // Yes is chosen again so Next can be pressed; this wait is not part of what the test checks.
    Eventually([&] { return IsControlEnabled(w, kNextButton); });
    ClickButton(w, kNextButton);
    seen.settingsShown = Eventually([&] { return IsControlShown(w, kProgDirField); });

    MoveFocus(w, kProgDirField);
    TypeText(w, kProgDirField, "C:\\Tools");
    // Losing focus completes "C:\\Tools" to "C:\\Tools\\MyApp", so the script waits until the text
    // differs from what it typed.
    MoveFocus(w, kMenuDirField);  // the installation folder field loses the focus
    Eventually([&] { return ControlText(w, kProgDirField) != "C:\\Tools"; });
    seen.completed = ControlText(w, kProgDirField);
    MoveFocus(w, kProgDirField);
    TypeText(w, kProgDirField, "D:\\MyApp2");
    MoveFocus(w, kMenuDirField);
    // The expected outcome is that nothing changes, which gives nothing to poll for, so a fixed
    // 200 ms wait is used instead.
    Sleep(200);
    seen.untouched = ControlText(w, kProgDirField);
    // An emptied start-menu field is refilled with "MyApp" once it loses focus.
    TypeText(w, kMenuDirField, "");
    MoveFocus(w, kProgDirField);  // the start-menu field loses the focus
    Eventually([&] { return !ControlText(w, kMenuDirField).empty(); });
    seen.menuCompleted = ControlText(w, kMenuDirField);

    // Ticking no-start-menu must disable both the field and its change button; unticking must
    // enable both again.
    SetCheck(w, kNoStartMenuCheck, true);
    seen.menuDisabled = Eventually(
        [&] { return !IsControlEnabled(w, kMenuDirField) && !IsControlEnabled(w, kMenuDirChangeButton); });
    SetCheck(w, kNoStartMenuCheck, false);
    seen.menuEnabledAgain = Eventually(
        [&] { return IsControlEnabled(w, kMenuDirField) && IsControlEnabled(w, kMenuDirChangeButton); });

    // The folder chooser is a system dialog: it is found by its class.
    ClickButton(w, kProgDirChangeButton);
    MessageBoxInfo chooser;
    // WaitForMessageBox also finds the system folder chooser. Cancelling it must leave the field
    // at "D:\\MyApp2".
    if (WaitForMessageBox(&chooser)) {
      seen.chooserCame = true;
      PressDialogButton(chooser.hwnd, IDCANCEL);
      WaitForWindowGone(chooser.hwnd);
    }
    seen.afterChooser = ControlText(w, kProgDirField);
    ClickButton(w, kCancelButton);
  });
  // Runs the wizard's message loop on the test thread until the script's Cancel closes the window.
  RunWizardLoop(ui, record, texts, host, flow);
  user.Join();

  EXPECT_TRUE(seen.licenceShown);
  EXPECT_TRUE(seen.nextDisabledAtFirst);
  EXPECT_TRUE(seen.nextEnabledAfterYes);
  EXPECT_TRUE(seen.nextDisabledAfterNo);
  EXPECT_TRUE(seen.settingsShown);
  EXPECT_EQ(seen.completed, "C:\\Tools\\MyApp");
  EXPECT_EQ(seen.untouched, "D:\\MyApp2");
  EXPECT_EQ(seen.menuCompleted, "MyApp");
  EXPECT_EQ(record.startMenuFolder, "C:\\Programs\\MyApp\\");
  EXPECT_TRUE(seen.menuDisabled);
  EXPECT_TRUE(seen.menuEnabledAgain);
  EXPECT_TRUE(seen.chooserCame);
  EXPECT_EQ(seen.afterChooser, "D:\\MyApp2");  // cancelled: unchanged
  EXPECT_TRUE(flow.cancelled);
  // A cancel runs only the while-setup stop, with no install and no setup-folder removal.
  EXPECT_EQ(host.calls, std::vector<std::string>{"stop-while"});
  EXPECT_FALSE(ui.IsNumberedWindow(kWizardWindow));
}

}  // namespace
}  // namespace qv
