// ShowMessage and ChooseFolder under Wine, answered through their buttons.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/message_box.h"
#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

// For each set of flags, a script thread waits for the box titled " Question", records its text
// and buttons, and presses one; ShowMessage must return that button's identifier.
TEST(UiRequesters, ShowMessageReturnsTheButtonPressed) {
  Win32WindowServices ui(GetModuleHandleA(nullptr), 96);
  // flags are the toolkit's message options, press is the button to click, and buttons holds the
  // identifiers the box must offer, sorted.
  struct Case {
    unsigned flags;
    int press;
    std::vector<int> buttons;
  } cases[] = {
      {kMessageYesNo | kMessageQuestionIcon, IDNO, {IDYES, IDNO}},
      {kMessageYesNo | kMessageQuestionIcon, IDYES, {IDYES, IDNO}},
      {kMessageOkCancel | kMessageWarningIcon | kMessageSecondButtonDefault, IDCANCEL, {IDOK, IDCANCEL}},
      {kMessageOk | kMessageErrorIcon, IDOK, {IDOK}},
  };
  for (const Case& c : cases) {
    MessageBoxInfo seen;
    bool found = false;
    ScriptThread script([&] {
      found = WaitForMessageBox(&seen, " Question");
      if (found) {
        PressDialogButton(seen.hwnd, c.press);
      } else {
        AbandonWindows();
      }
    });
    const int answer = ui.ShowMessage(" Question", "Associate *.txt with the program?  ", c.flags);
    script.Join();
    ASSERT_TRUE(found);
    EXPECT_EQ(answer, c.press);
    EXPECT_EQ(seen.title, " Question");
    EXPECT_EQ(seen.text, "Associate *.txt with the program?  ");
    // Sorted so that the check does not depend on the order in which the box's buttons were found.
    std::vector<int> buttons = seen.buttons;
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, c.buttons);
  }
}

TEST(UiRequesters, ChooseFolderStartsAtTheInitialFolderAndEndsWithABackslash) {
  Win32WindowServices ui(GetModuleHandleA(nullptr), 96);
  ASSERT_TRUE(ui.OpenNumberedWindow(1, 0, 0, 480, 335, " Wizard", kWindowTitleBar | kWindowCentreScreen, 0));
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  // The first three characters of the Windows directory give its drive root, e.g. "C:\" from
  // "C:\windows"; the process id in the name keeps concurrent runs apart.
  const std::string folder = std::string(windows, 3) + "qv_choose_" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));

  for (int press : {IDOK, IDCANCEL}) {
    MessageBoxInfo dialog;
    bool found = false;
    ScriptThread script([&] {
      found = WaitForMessageBox(&dialog);  // the chooser is a dialog as well
      if (found) {
        Sleep(300);  // let it select the initial folder
        PressDialogButton(dialog.hwnd, press);
      } else {
        AbandonWindows();
      }
    });
    // The initial folder goes in with a trailing backslash; OK must return that folder with a
    // backslash, compared without regard to case, while Cancel returns an empty string.
    const std::string chosen = ui.ChooseFolder("Choose the installation folder", folder + "\\");
    script.Join();
    ASSERT_TRUE(found);
    if (press == IDOK) {
      EXPECT_STRCASEEQ(chosen.c_str(), (folder + "\\").c_str());
    } else {
      EXPECT_EQ(chosen, "");
    }
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace qv
