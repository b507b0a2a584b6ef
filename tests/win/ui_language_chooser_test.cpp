// The language chooser (window 3) under Wine, answered through its controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/language_chooser.h"
#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

constexpr uint16_t kDutchUser = 0x0413;  // matches no entry below
// Three entries of the form name#number, each ended by "|"; the test expects the chooser to show
// them as " german", " english" and " french", and to return the part before the "#".
const char kList[] = "german.lng#7|english.lng#9|french.lng#12|";

// Snapshot of the open chooser, taken on the script thread and checked on the main thread once
// ChooseLanguage has returned; selected starts at -2 so that a view never filled can be told
// apart.
struct ChooserView {
  bool found = false;
  std::string title;
  SIZE client{};
  LONG style = 0;
  HWND owner = nullptr;
  std::vector<std::string> items;
  int selected = -2;
  std::string ok;
};

// For a null handle only found is set, so every other field keeps its default.
ChooserView Look(HWND w) {
  ChooserView v;
  v.found = w != nullptr;
  if (!v.found) return v;
  v.title = WindowTitle(w);
  v.client = ClientSize(w);
  v.style = GetWindowLongA(w, GWL_STYLE);
  v.owner = GetWindow(w, GW_OWNER);
  v.items = ControlItems(w, kLanguageList);
  v.selected = SelectedItem(w, kLanguageList);
  v.ok = ControlText(w, kLanguageOkButton);
  return v;
}

class UiLanguageChooser : public ::testing::Test {
 protected:
  Win32WindowServices ui{GetModuleHandleA(nullptr), 96};
};

TEST_F(UiLanguageChooser, ListsTheEntriesAndReturnsTheOneChosen) {
  ChooserView view;
  bool answered = false;
  // ChooseLanguage blocks the main thread until the chooser is answered, so the answering is done
  // from a second thread that waits for window 3 to appear.
  ScriptThread script([&] {
    HWND w = WaitForNumberedWindow(kLanguageChooserWindow);
    view = Look(w);
    // Index 1 is the second entry of kList, which is why the expected result is "english.lng".
    answered = w != nullptr && SelectItem(w, kLanguageList, 1) && ClickButton(w, kLanguageOkButton);
    if (!answered) AbandonWindows();
  });
  // kDutchUser matches none of the three entries, so the chooser has to ask.
  const std::string file = ChooseLanguage(ui, kList, kDutchUser);
  script.Join();

  ASSERT_TRUE(view.found);
  ASSERT_TRUE(answered);
  EXPECT_EQ(file, "english.lng");
  EXPECT_EQ(view.title, " Quorvel");
  EXPECT_EQ(view.client.cx, 140);
  EXPECT_EQ(view.client.cy, 55);
  EXPECT_EQ(view.style & WS_SYSMENU, 0);  // no close box
  EXPECT_NE(view.style & WS_CAPTION, 0);
  EXPECT_EQ(view.owner, nullptr);
  EXPECT_EQ(view.items, (std::vector<std::string>{" german", " english", " french"}));
  // The first entry starts selected even though the user's language matches none.
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(view.ok, "OK");
  EXPECT_FALSE(ui.IsNumberedWindow(kLanguageChooserWindow));  // closed again
  // Checks through the window system too, not only through the toolkit's own table.
  EXPECT_EQ(FindNumberedWindow(kLanguageChooserWindow), nullptr);
}

// Closing the window instead of pressing OK yields an empty file name.
TEST_F(UiLanguageChooser, ACloseRequestGivesTheEmptyName) {
  bool asked = false;
  ScriptThread script([&] {
    HWND w = WaitForNumberedWindow(kLanguageChooserWindow);
    asked = RequestClose(w);
    if (!asked) AbandonWindows();
  });
  EXPECT_EQ(ChooseLanguage(ui, kList, kDutchUser), "");
  script.Join();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(ui.IsNumberedWindow(kLanguageChooserWindow));
}

TEST_F(UiLanguageChooser, OkWithoutASelectionKeepsWaiting) {
  bool stillOpen = false, answered = false;
  ScriptThread script([&] {
    HWND w = WaitForNumberedWindow(kLanguageChooserWindow);
    // Index -1 clears the selection, so OK is pressed with nothing chosen; after 300 ms the same
    // handle must still be found, proving the chooser ignored that OK.
    if (w != nullptr && SelectItem(w, kLanguageList, -1) && ClickButton(w, kLanguageOkButton)) {
      Sleep(300);
      stillOpen = FindNumberedWindow(kLanguageChooserWindow) == w;
      // Index 2 then answers with the third entry, french.lng.
      answered = SelectItem(w, kLanguageList, 2) && ClickButton(w, kLanguageOkButton);
    }
    if (!answered) AbandonWindows();
  });
  EXPECT_EQ(ChooseLanguage(ui, kList, kDutchUser), "french.lng");
  script.Join();
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(answered);
}

// No window opens when the user's language picks an entry (0x0407 gives german.lng), when the list
// has a single entry, or when it is empty; afterwards no event is left queued either.
TEST_F(UiLanguageChooser, NoWindowWhenTheListDecides) {
  EXPECT_EQ(ChooseLanguage(ui, kList, 0x0407), "german.lng");
  EXPECT_EQ(ChooseLanguage(ui, "english.lng#9|", kDutchUser), "english.lng");
  EXPECT_EQ(ChooseLanguage(ui, "", kDutchUser), "");
  EXPECT_FALSE(ui.IsNumberedWindow(kLanguageChooserWindow));
  EXPECT_EQ(ui.PollEvent(), kEventNone);
}

}  // namespace
}  // namespace qv
