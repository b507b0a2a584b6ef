// The wizard window as built through the window services: every control at
// its place, with its parent, font, colour, initial text and visibility.
#include "ui/wizard_window.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "setup/text_table.h"
#include "ui_fake_window_services.h"

namespace qv {
namespace {

using test::FakeWindowServices;

// Keeps every registration in call order, so both the count and the control registered can be
// checked.
struct RecordingColours : ControlColours {
  struct Entry {
    int control;
    Colour text, background;
  };
  std::vector<Entry> entries;
  void RegisterControlColours(int control, Colour text, Colour background) override {
    entries.push_back({control, text, background});
  }
};

// The wizard's layout, written out independently of the builder's table.
struct Row {
  // number is the control id, and parent 0 means the window itself. white means coloured, with
  // white as the colour. hidden is the state right after building.
  int number;
  const char* kind;
  int parent;
  int x, y, w, h;
  int font;
  bool white;
  bool hidden;
};
// Panels 12, 16 and 10 share the 480x250 area below the header and all start hidden. Buttons 7 and
// 9 share one spot, as do controls 36 and 37, with one of each pair hidden.
const Row kLayout[] = {
    {26, "panel", 0, 130, 0, 350, 300, 0, true, false},
    {27, "label", 26, 10, 10, 330, 60, 5, true, false},
    {28, "label", 26, 10, 80, 330, 120, 3, true, false},
    {29, "label", 26, 10, 245, 330, 45, 3, true, false},
    {30, "image", 0, 0, 0, 130, 300, 0, false, false},
    {1, "panel", 0, 0, 0, 480, 48, 0, true, true},
    {17, "label", 1, 10, 10, 415, 15, 2, true, false},
    {2, "label", 1, 20, 25, 405, 15, 1, true, false},
    {3, "image", 1, 440, 9, 32, 32, 0, false, false},
    {12, "panel", 0, 0, 50, 480, 250, 0, false, true},
    {13, "richtext", 12, 10, 10, 455, 190, 0, false, false},
    {14, "option", 12, 10, 208, 455, 15, 3, false, false},
    {15, "option", 12, 10, 227, 455, 15, 3, false, false},
    {16, "panel", 0, 0, 50, 480, 250, 0, false, true},
    {18, "label", 16, 10, 30, 375, 15, 4, false, false},
    {19, "textfield", 16, 10, 55, 300, 20, 0, false, false},
    {20, "button", 16, 315, 55, 65, 20, 0, false, false},
    {21, "label", 16, 10, 115, 375, 15, 4, false, false},
    {22, "textfield", 16, 10, 140, 175, 20, 0, false, false},
    {23, "button", 16, 190, 140, 65, 20, 0, false, false},
    {24, "checkbox", 16, 10, 165, 370, 15, 1, false, false},
    {25, "checkbox", 16, 10, 225, 370, 15, 3, false, false},
    {10, "panel", 0, 0, 50, 480, 250, 0, false, true},
    {11, "richtext", 10, 10, 10, 455, 225, 0, false, false},
    {31, "panel", 0, 130, 0, 350, 300, 0, true, true},
    {32, "label", 31, 10, 15, 330, 50, 5, true, false},
    {33, "label", 31, 10, 260, 330, 40, 3, true, false},
    {34, "label", 31, 10, 75, 330, 15, 4, true, false},
    {36, "checkbox", 31, 10, 245, 330, 15, 3, false, true},
    {35, "listbox", 31, 10, 100, 330, 130, 0, false, false},
    {37, "progress", 31, 10, 245, 330, 20, 0, false, true},
    {4, "link", 0, 10, 310, 240, 15, 2, false, false},
    {5, "button", 0, 250, 307, 65, 22, 0, false, true},
    {6, "button", 0, 320, 307, 65, 22, 0, false, false},
    {8, "button", 0, 325, 307, 80, 22, 6, false, true},
    {7, "button", 0, 415, 307, 60, 22, 0, false, false},
    {9, "button", 0, 415, 307, 60, 22, 0, false, true},
};

class WizardWindowTest : public ::testing::Test {
 protected:
  // Only these texts are set. The rest keep TextTable defaults, such as "Next" and "Back" on the
  // buttons.
  WizardWindowTest() {
    texts.page01.welcomeTitle = "Welcome to Demo";
    texts.page01.welcomeMessage = "one";
    texts.page01.continueHint = "two";
    texts.page01.closeOthersHint = "three";
    texts.page01.copyrightNote = "(c) Ann";
    texts.page05.installTitle = "Install Demo";
    texts.page05.installStatus = "Installing Demo";
  }
  FakeWindowServices ui;
  TextTable texts;
  RecordingColours colours;
};

// The title is given a leading space. kWindowHidden is among the open flags, yet the window is no
// longer hidden once building ends.
TEST_F(WizardWindowTest, BuildsWindowOneHiddenUntilCompleteAndThenShown) {
  ASSERT_TRUE(BuildWizardWindow(ui, texts, "Demo 1.0", colours));
  ASSERT_EQ(ui.windows.count(kWizardWindow), 1u);
  const FakeWindowServices::Window& w = ui.windows[kWizardWindow];
  EXPECT_EQ(w.title, " Demo 1.0");
  EXPECT_EQ(w.width, 480);
  EXPECT_EQ(w.height, 335);
  EXPECT_EQ(w.flags, kWindowTitleBar | kWindowCentreScreen | kWindowHidden);  // no close box
  EXPECT_EQ(w.owner, 0);
  EXPECT_FALSE(w.hidden);
}

TEST_F(WizardWindowTest, EveryControlAtItsPlaceWithParentFontColourAndVisibility) {
  ASSERT_TRUE(BuildWizardWindow(ui, texts, "Demo", colours));
  // The size check catches extra controls, which the per-row lookups alone would miss.
  EXPECT_EQ(ui.controls.size(), sizeof kLayout / sizeof kLayout[0]);
  for (const Row& r : kLayout) {
    SCOPED_TRACE(r.number);
    const FakeWindowServices::Control* c = ui.Find(r.number);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, r.kind);
    EXPECT_EQ(c->window, kWizardWindow);
    EXPECT_EQ(c->parent, r.parent);
    EXPECT_EQ((std::vector<int>{c->x, c->y, c->w, c->h}), (std::vector<int>{r.x, r.y, r.w, r.h}));
    EXPECT_EQ(c->font, r.font);
    EXPECT_EQ(c->coloured, r.white);
    if (r.white) {
      EXPECT_EQ(c->colour, kColourWhite);
    }
    EXPECT_EQ(c->hidden, r.hidden);
  }
}

TEST_F(WizardWindowTest, ControlsOfKindsWithOptions) {
  ASSERT_TRUE(BuildWizardWindow(ui, texts, "Demo", colours));
  EXPECT_EQ(ui.Find(kLicencePanel)->flags, kPanelSunken);
  EXPECT_EQ(ui.Find(kSettingsPanel)->flags, kPanelSunken);
  EXPECT_EQ(ui.Find(kInfoPanel)->flags, kPanelSunken);
  EXPECT_EQ(ui.Find(kWelcomePanel)->flags, 0);
  EXPECT_EQ(ui.Find(kHeaderPanel)->flags, 0);
  EXPECT_EQ(ui.Find(kInstallPanel)->flags, 0);
  // Only the welcome title and the two install-panel labels are centred.
  for (int centred : {kWelcomeTitle, kInstallTitle, kInstallText}) EXPECT_EQ(ui.Find(centred)->flags, kLabelCentre);
  for (int plain : {kWelcomeText, kCopyrightText, kHeaderTitle, kStatusText}) EXPECT_EQ(ui.Find(plain)->flags, 0);
  EXPECT_EQ(ui.Find(kProgressBar)->minimum, 0);
  EXPECT_EQ(ui.Find(kProgressBar)->maximum, 100);
  // The link's hover colour is a raw colour value and is compared as given.
  EXPECT_EQ(ui.Find(kHomepageLink)->hoverColour, 0x804000u);
  EXPECT_EQ(ui.GetControlState(kHeaderIcon), kHeaderImage);  // the built-in icon
  EXPECT_EQ(ui.GetControlState(kSplashImage), 0);
  EXPECT_EQ(ui.Find(kProgDirField)->flags, 0);  // not masked
}

TEST_F(WizardWindowTest, InitialTextsComeFromTheTextTable) {
  ASSERT_TRUE(BuildWizardWindow(ui, texts, "Demo", colours));
  struct Case {
    int control;
    std::string text;
  } cases[] = {
      {kWelcomeTitle, "Welcome to Demo"},
      {kWelcomeText, "one\n\ntwo\n\nthree"},
      {kCopyrightText, "(c) Ann"},
      {kHeaderTitle, texts.page02.licenceTitle},
      {kHeaderSubtitle, texts.page02.licenceMessage},
      {kAcceptYesOption, texts.page02.acceptLicence},
      {kAcceptNoOption, texts.page02.declineLicence},
      {kProgDirLabel, texts.page03.programFolderLabel},
      {kProgDirField, ""},
      {kProgDirChangeButton, texts.buttons.change},
      {kMenuDirLabel, texts.page03.startMenuFolderLabel},
      {kMenuDirField, ""},
      {kMenuDirChangeButton, texts.buttons.change},
      {kNoStartMenuCheck, texts.page03.noStartMenuOption},
      {kDesktopIconCheck, texts.page03.desktopIconOption},
      {kInstallTitle, "Install Demo"},
      {kInstallText, texts.page05.installMessage},
      {kStatusText, "Installing Demo"},
      {kRunProgCheck, texts.page05.runProgramOption},
      {kHomepageLink, ""},
      {kBackButton, "< " + texts.buttons.back},
      {kNextButton, texts.buttons.next + " >"},
      {kInstallButton, texts.buttons.install},
      {kCancelButton, texts.buttons.cancel},
      {kFinishButton, texts.buttons.finish},
  };
  for (const Case& c : cases) EXPECT_EQ(ui.GetControlText(c.control), c.text) << c.control;
  EXPECT_EQ(ui.GetControlText(kNextButton), "Next >");
  EXPECT_EQ(ui.GetControlText(kBackButton), "< Back");
}

// Setting one option clears the other in both directions, so the builder created the two as one
// group.
TEST_F(WizardWindowTest, TheLicenceOptionsFormOneGroup) {
  ASSERT_TRUE(BuildWizardWindow(ui, texts, "Demo", colours));
  ui.SetControlState(kAcceptYesOption, 1);
  ui.SetControlState(kAcceptNoOption, 1);
  EXPECT_EQ(ui.GetControlState(kAcceptYesOption), 0);
  ui.SetControlState(kAcceptYesOption, 1);
  EXPECT_EQ(ui.GetControlState(kAcceptNoOption), 0);
}

// Exactly one registration is expected, for the run-program checkbox only.
TEST_F(WizardWindowTest, RegistersRunProgCheckBlackOnWhite) {
  ASSERT_TRUE(BuildWizardWindow(ui, texts, "Demo", colours));
  ASSERT_EQ(colours.entries.size(), 1u);
  EXPECT_EQ(colours.entries[0].control, kRunProgCheck);
  EXPECT_EQ(colours.entries[0].text, kColourBlack);
  EXPECT_EQ(colours.entries[0].background, kColourWhite);
}

// When the window cannot open, building stops before any control or colour is registered.
TEST_F(WizardWindowTest, NoWindowGivesNoneAndRegistersNothing) {
  ui.failOpenWindow = true;
  EXPECT_FALSE(BuildWizardWindow(ui, texts, "Demo", colours));
  EXPECT_TRUE(ui.windows.empty());
  EXPECT_TRUE(colours.entries.empty());
}

// 37 distinct numbers whose smallest is 1 and largest is 37 must be exactly 1 to 37, so no control
// number is skipped.
TEST_F(WizardWindowTest, TheTableListsEveryWizardControlOnce) {
  std::set<int> numbers;
  for (int i = 0; i < WizardControlCount(); ++i) numbers.insert(WizardControls()[i].number);
  EXPECT_EQ(numbers.size(), 37u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 37);
}

// A .rtf file is tried before a .txt file under the folder and base name. Other extensions or
// names give an empty result.
TEST(WizardDocuments, RichTextWinsOverPlainTextAndMissingGivesNothing) {
  struct Case {
    std::set<std::string> files;
    const char* expected;
  } cases[] = {
      {{"S\\licence.rtf", "S\\licence.txt"}, "S\\licence.rtf"},
      {{"S\\licence.txt"}, "S\\licence.txt"},
      {{"S\\licence.doc", "S\\readme.rtf"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    auto exists = [&c](const std::string& path) { return c.files.count(path) != 0; };
    EXPECT_EQ(FindWizardDocument("S\\", "licence", exists), c.expected);
  }
}

// Only the final extension counts, compared without regard to case. A folder named .rtf or a
// suffix like .rtf2 is not rich text.
TEST(WizardDocuments, TheExtensionDecidesRichText) {
  struct Case {
    const char* path;
    bool rich;
  } cases[] = {
      {"C:\\S\\licence.rtf", true}, {"C:\\S\\README.RTF", true}, {"C:\\S\\a.Rtf", true},
      {"C:\\S\\licence.txt", false}, {"C:\\S\\licence.rtf2", false}, {"C:\\S.rtf\\licence", false},
      {"licence", false},           {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRichTextDocument(c.path), c.rich) << c.path;
}

}  // namespace
}  // namespace qv
