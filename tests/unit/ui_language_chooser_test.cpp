// The language choice against a scripted stand-in for the window services.
#include "ui/language_chooser.h"

#include <gtest/gtest.h>

#include "ui_fake_window_services.h"

namespace qv {
namespace {

using test::FakeWindowServices;

constexpr uint16_t kGermanUser = 0x0407;
constexpr uint16_t kFrenchUser = 0x040C;
// Two entries, each closed by "|" and each carrying a number after "#"; the cases below show which
// user value each entry matches.
const char kTwoLanguages[] = "german.lng#7|english.lng#9|";

// Selects `position` in the chooser's list just before OK arrives.
FakeWindowServices::ScriptedEvent OkWithSelection(int position) {
  // The hook sets the list's state the way a user's pick would. Through SetControlState's range
  // check, -1 or a position past the items leaves nothing selected.
  return {kEventControl, kLanguageChooserWindow, kLanguageOkButton, kKindClicked,
          [position](FakeWindowServices& ui) { ui.SetControlState(kLanguageList, position); }};
}

// Every case must be settled with no window opened. An empty list gives "", a single entry is
// taken whatever the user value is, and among several matching entries the last one wins.
TEST(ChooseLanguage, DecidesWithoutAWindowWhenItCan) {
  struct Case {
    const char* list;
    uint16_t user;
    const char* file;
  } cases[] = {
      {"", kFrenchUser, ""},
      {"german.lng#7|", kFrenchUser, "german.lng"},
      {"german.lng#7|english.lng#9", kFrenchUser, "german.lng"},  // one "|": one entry
      {kTwoLanguages, kGermanUser, "german.lng"},
      {kTwoLanguages, 0x0409, "english.lng"},
      {"a.lng#10|b.lng#7|", 0x2C0A, "a.lng"},                     // any Spanish
      {"first.lng#7|second.lng#7|", kGermanUser, "second.lng"},   // the last match wins
  };
  for (const Case& c : cases) {
    // A fresh fake per case, so openedWindows counts only this call.
    FakeWindowServices ui;
    EXPECT_EQ(ChooseLanguage(ui, c.list, c.user), c.file) << c.list;
    EXPECT_TRUE(ui.openedWindows.empty()) << c.list;
  }
}

// No entry matches the user value, so the chooser opens its window. The single scripted OK with
// position 1 yields the second entry's file name without its "#" number, and scriptExhausted
// staying false shows that nothing was waited for after OK.
TEST(ChooseLanguage, AsksInWindowThreeAndReturnsTheSelectedFile) {
  FakeWindowServices ui;
  ui.script.push_back(OkWithSelection(1));
  EXPECT_EQ(ChooseLanguage(ui, "german.lng#7|english.lng#9|francais#12|", 0x0413), "english.lng");

  ASSERT_EQ(ui.openedWindows, std::vector<int>{kLanguageChooserWindow});
  EXPECT_EQ(ui.closedWindows, std::vector<int>{kLanguageChooserWindow});
  EXPECT_FALSE(ui.scriptExhausted);
}

TEST(AskLanguagePosition, BuildsTheChooserAsLaidDown) {
  FakeWindowServices ui;
  FakeWindowServices::Window window;
  FakeWindowServices::Control list, ok;
  // The copies are taken while OK is being delivered, because closing the window afterwards erases
  // its controls from the fake.
  ui.script.push_back({kEventControl, kLanguageChooserWindow, kLanguageOkButton, kKindClicked,
                       [&](FakeWindowServices& f) {
                         window = f.windows[kLanguageChooserWindow];
                         list = f.controls[kLanguageList];
                         ok = f.controls[kLanguageOkButton];
                       }});
  EXPECT_EQ(AskLanguagePosition(ui, {" german", " english"}), 0);  // the first is preselected

  EXPECT_EQ(window.title, " Quorvel");
  EXPECT_EQ(window.width, 140);
  EXPECT_EQ(window.height, 55);
  EXPECT_EQ(window.flags, kWindowTitleBar | kWindowCentreScreen | kWindowHidden);
  EXPECT_EQ(window.owner, 0);
  EXPECT_FALSE(window.hidden);  // shown once the controls exist
  EXPECT_EQ(list.kind, "dropdown");
  EXPECT_EQ((std::vector<int>{list.x, list.y, list.w, list.h}), (std::vector<int>{5, 5, 130, 200}));
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].text, " german");
  EXPECT_EQ(list.items[1].text, " english");
  EXPECT_EQ(ok.kind, "button");
  EXPECT_EQ(ok.text, "OK");
  EXPECT_EQ((std::vector<int>{ok.x, ok.y, ok.w, ok.h}), (std::vector<int>{40, 32, 60, 18}));
}

// None of the first four events ends the wait. An empty script at the end shows that all five were
// consumed and that the OK with position 2 ended the wait.
TEST(AskLanguagePosition, IgnoresOtherEventsAndOkWithoutSelection) {
  FakeWindowServices ui;
  ui.Close(1);                                 // another window's close request
  ui.Click(kLanguageChooserWindow, kLanguageList);  // the list itself
  ui.script.push_back(OkWithSelection(-1));    // nothing selected: keep waiting
  ui.script.push_back({kEventControl, 1, kLanguageOkButton, kKindClicked, {}});  // wrong window
  ui.script.push_back(OkWithSelection(2));
  EXPECT_EQ(AskLanguagePosition(ui, {" a", " b", " c"}), 2);
  EXPECT_TRUE(ui.script.empty());
  EXPECT_FALSE(ui.IsNumberedWindow(kLanguageChooserWindow));
}

// A close request gives "" and still closes the window once. When opening fails, "" comes back
// without any wait, because an empty script would otherwise have set scriptExhausted.
TEST(ChooseLanguage, CloseRequestOrNoWindowGivesTheEmptyName) {
  FakeWindowServices closing;
  closing.Close(kLanguageChooserWindow);
  EXPECT_EQ(ChooseLanguage(closing, kTwoLanguages, kFrenchUser), "");
  EXPECT_EQ(closing.closedWindows, std::vector<int>{kLanguageChooserWindow});

  FakeWindowServices broken;
  broken.failOpenWindow = true;
  EXPECT_EQ(ChooseLanguage(broken, kTwoLanguages, kFrenchUser), "");
  EXPECT_FALSE(broken.scriptExhausted);  // it did not wait
}

// 200 entries reach the chooser, but its list is filled with only 127 of them. Selecting position
// 126 yields the 127th entry, "lang126.lng".
TEST(ChooseLanguage, ServesTheFirst127EntriesOfAHugeList) {
  std::string list;
  // Builds "lang0.lng#1000|" through "lang199.lng#1199|".
  for (int i = 0; i < 200; ++i) list += "lang" + std::to_string(i) + ".lng#" + std::to_string(1000 + i) + "|";
  FakeWindowServices ui;
  int items = 0;
  ui.script.push_back({kEventControl, kLanguageChooserWindow, kLanguageOkButton, kKindClicked,
                       [&items](FakeWindowServices& f) {
                         items = f.CountControlItems(kLanguageList);
                         f.SetControlState(kLanguageList, 126);
                       }});
  EXPECT_EQ(ChooseLanguage(ui, list, kFrenchUser), "lang126.lng");
  EXPECT_EQ(items, 127);
}

}  // namespace
}  // namespace qv
