// The binding of the settings page after ApplySettings.
#include "ui/settings_page.h"

#include <gtest/gtest.h>

#include "setup/apply_settings.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using test::FakeWindowServices;

// Programs folder passed to the binding; the page's start-menu folder is this text followed by the
// menu name and a trailing backslash.
constexpr char kPrograms[] = "C:\\Users\\ann\\Start Menu\\Programs\\";

class SettingsPageTest : public ::testing::Test {
 protected:
  // Builds the wizard window and a record with a homepage, an .exe program, the start-menu task on
  // and the start option set. Each test changes the record before calling Bind.
  SettingsPageTest() {
    test::NoColours colours;
    BuildWizardWindow(ui, texts, "Demo", colours);
    record.defaultInstallDir = "C:\\Program Files\\MyApp";
    record.startMenuName = "Vendor\\MyApp";
    record.startMenuFlag = 1;
    record.config.web = "https://example.org";
    record.config.progExe = "MyApp.exe";
    record.config.prgSize = "2 MB";
    record.startProgram = 1;
  }
  void Bind() { BindSettingsPage(ui, record, texts, kPrograms); }

  FakeWindowServices ui;
  TextTable texts;
  RunRecord record;
};

TEST_F(SettingsPageTest, FieldsShowTheSettledChoices) {
  Bind();
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Program Files\\MyApp");
  // The menu name gains a trailing backslash, and the binding also stores the full folder,
  // Programs folder included, back in the record.
  EXPECT_EQ(ui.GetControlText(kMenuDirField), "Vendor\\MyApp\\");
  EXPECT_EQ(record.startMenuFolder, std::string(kPrograms) + "Vendor\\MyApp\\");
  EXPECT_EQ(ui.GetControlText(kHomepageLink), "https://example.org");
  EXPECT_FALSE(ui.IsControlHidden(kHomepageLink));
  EXPECT_EQ(ui.GetControlText(kStatusText), "Required disk space: 2 MB");
  EXPECT_EQ(ui.GetControlState(kNoStartMenuCheck), 0);
  // The run-program box shows unticked here, while the record keeps startProgram at 1.
  EXPECT_EQ(ui.GetControlState(kRunProgCheck), 0);
  EXPECT_EQ(record.startProgram, 1);
  for (int c : {kMenuDirLabel, kMenuDirField, kMenuDirChangeButton, kNoStartMenuCheck, kDesktopIconCheck}) {
    EXPECT_FALSE(ui.IsControlHidden(c)) << c;
  }
}

TEST_F(SettingsPageTest, WithoutHomepageTheLinkIsHidden) {
  record.config.web.clear();
  Bind();
  EXPECT_TRUE(ui.IsControlHidden(kHomepageLink));
}

TEST_F(SettingsPageTest, WithoutTaskStartMenuTheFourStartMenuControlsAreHidden) {
  // A zero flag hides the four start-menu controls, while the program folder field stays visible.
  record.startMenuFlag = 0;
  Bind();
  for (int c : {kMenuDirLabel, kMenuDirField, kMenuDirChangeButton, kNoStartMenuCheck}) {
    EXPECT_TRUE(ui.IsControlHidden(c)) << c;
  }
  EXPECT_FALSE(ui.IsControlHidden(kProgDirField));
}

TEST_F(SettingsPageTest, DesktopIconDefaultTicksTheOption) {
  // Any nonzero value ticks the box, negative ones included; the same fixture is bound again each
  // round.
  for (int32_t value : {0, 1, 5, -1}) {
    record.desktopIconDefault = value;
    Bind();
    EXPECT_EQ(ui.GetControlState(kDesktopIconCheck), value != 0 ? 1 : 0) << value;
  }
}

TEST_F(SettingsPageTest, OnlyAnExeProgramKeepsTheDesktopOption) {
  struct Case {
    const char* progExe;
    bool exe;
  } cases[] = {{"MyApp.exe", true},  {"MyApp.EXE", true},  {"my.app.Exe", true}, {"readme.txt", false},
               {"MyApp", false},     {"MyApp.exe.txt", false}, {"", false}};
  // The extension is compared without case and only after the last point, so "my.app.Exe" counts
  // and "MyApp.exe.txt" does not; an empty name is no program.
  for (const Case& c : cases) {
    record.config.progExe = c.progExe;
    record.startProgram = 1;
    // The desktop box is shown again before each Bind, so a case cannot pass on hiding left by the
    // case before it.
    ui.HideControl(kDesktopIconCheck, false);
    Bind();
    EXPECT_EQ(ui.IsControlHidden(kDesktopIconCheck), c.exe ? 0 : 1) << c.progExe;
    EXPECT_EQ(IsExeProgram(c.progExe), c.exe) << c.progExe;
  }
}

TEST(FileExtension, TextAfterTheLastPoint) {
  EXPECT_EQ(FileExtension("MyApp.EXE"), "EXE");
  EXPECT_EQ(FileExtension("a.b.c"), "c");
  // A name with no point and a name ending in a point both give an empty extension.
  EXPECT_EQ(FileExtension("MyApp"), "");
  EXPECT_EQ(FileExtension("MyApp."), "");
}

}  // namespace
}  // namespace qv
