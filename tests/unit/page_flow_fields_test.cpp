// The settings page's folder fields: completions on losing the focus, the
// folder chooser, the start-menu browser's result, and the window title.
#include <gtest/gtest.h>

#include "driver/page_flow.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using test::FakeWindowServices;
using test::RecordingWizardHost;

// Tests the settings page's folder helpers as plain functions first, then drives them through a
// wizard built on FakeWindowServices and RecordingWizardHost. The fixture fills the run record
// through the host's applySettings hook, builds the window and prepares the wizard. Use then
// queues one control event and dispatches it, so each call runs one handler. Folder and browser
// answers are queued on the fakes beforehand and consumed one per click, with an empty answer
// meaning the choice was cancelled.
TEST(WizardTitle, VersionAfterABlankWhenThereIsOne) {
  EXPECT_EQ(WizardTitle("MyApp", "1.0"), "MyApp 1.0");
  EXPECT_EQ(WizardTitle("MyApp", ""), "MyApp");
}

TEST(CompleteInstallFolder, AddsTheProgramFolderNameUnlessContained) {
  struct Case {
    const char* text;
    const char* name;
    const char* expected;
  } cases[] = {
      {"C:\\Tools", "MyApp", "C:\\Tools\\MyApp"},
      {"C:\\Tools\\", "MyApp", "C:\\Tools\\MyApp"},
      {"C:\\MyApp2", "MyApp", "C:\\MyApp2"},            // contains MyApp: unchanged
      {"C:\\Apps\\MyApp", "MyApp", "C:\\Apps\\MyApp"},  // no backslash added either
      {"C:\\myapp", "MyApp", "C:\\myapp\\MyApp"},       // the comparison is case-sensitive
      {"", "MyApp", "\\MyApp"},
      {"C:\\Tools", "", "C:\\Tools\\"},                // an empty name is never contained
  };
  // Containment is a plain substring test, so "MyApp2" counts as containing "MyApp". Otherwise a
  // backslash is added unless the text already ends with one, even when the text is empty.
  for (const Case& c : cases) EXPECT_EQ(CompleteInstallFolder(c.text, c.name), c.expected) << c.text;
}

TEST(ChosenInstallFolder, KeepsAFolderEndingWithTheNameElseAppendsIt) {
  struct Case {
    const char* folder;
    const char* name;
    const char* expected;
  } cases[] = {
      {"C:\\Tools\\", "MyApp", "C:\\Tools\\MyApp"},
      {"C:\\Tools\\MyApp\\", "MyApp", "C:\\Tools\\MyApp\\"},
      {"C:\\Tools\\MyApp", "MyApp", "C:\\Tools\\MyApp"},
      {"C:\\MyApp2\\", "MyApp", "C:\\MyApp2\\MyApp"},
      {"D:\\", "", "D:\\"},
  };
  // The chooser's answer ends with a backslash. It is kept when the name is its last folder, with
  // or without that backslash; otherwise the name is appended. An empty name keeps any folder.
  for (const Case& c : cases) EXPECT_EQ(ChosenInstallFolder(c.folder, c.name), c.expected) << c.folder;
}

TEST(CompleteStartMenuField, FillsAnEmptyFieldAndAddsTheNameUnlessContained) {
  struct Case {
    const char* text;
    const char* name;
    const char* expected;
  } cases[] = {
      {"", "MyApp", "MyApp"},
      {"", "Tools\\MyApp\\", "Tools\\MyApp"},  // without a trailing backslash
      {"MyApp\\", "MyApp", "MyApp\\"},
      {"Games\\MyApp Extra", "MyApp", "Games\\MyApp Extra"},
      {"Games", "MyApp", "Games\\MyApp"},
      {"Games\\", "MyApp", "Games\\MyApp"},
      {"myapp", "MyApp", "myapp\\MyApp"},
  };
  // Only an empty field is filled with the whole name, minus its trailing backslash. Any other
  // text is completed like the install folder.
  for (const Case& c : cases) EXPECT_EQ(CompleteStartMenuField(c.text, c.name), c.expected) << c.text;
}

TEST(ApplyBrowsedStartMenu, SplitsTheResultAndAddsTheLastFolderName) {
  struct Case {
    const char* result;
    const char* name;
    bool chosen;
    const char* field;
    const char* folder;
  } cases[] = {
      {"", "MyApp", false, "", ""},
      {"|C:\\P\\", "MyApp", false, "", ""},
      {"Games|C:\\P\\", "MyApp", true, "Games\\MyApp\\", "C:\\P\\Games\\MyApp\\"},
      {"Games\\MyApp|C:\\P\\", "MyApp", true, "Games\\MyApp\\", "C:\\P\\Games\\MyApp\\"},
      {"Tools|C:\\All\\", "Vendor\\MyApp\\", true, "Tools\\MyApp\\", "C:\\All\\Tools\\MyApp\\"},
      {"Games|C:\\P|extra", "MyApp", true, "Games\\MyApp\\", "C:\\P\\Games\\MyApp\\"},
      {"Games", "", true, "Games\\", "\\Games\\"},
  };
  // The result is field|folder, and an empty field means nothing was chosen. The field gets the
  // last folder of the name unless it already ends with it, and it always ends in a backslash. The
  // folder is the browsed base plus the field. Text after a second bar is ignored, and a result
  // without a bar gives an empty base.
  for (const Case& c : cases) {
    const BrowsedStartMenu b = ApplyBrowsedStartMenu(c.result, c.name);
    EXPECT_EQ(b.chosen, c.chosen) << c.result;
    EXPECT_EQ(b.fieldText, c.field) << c.result;
    EXPECT_EQ(b.startMenuFolder, c.folder) << c.result;
  }
}

class FolderFieldsTest : public ::testing::Test {
 protected:
  FolderFieldsTest() : host(ui) {
    // Assigned before PrepareWizard, after which the tests expect the record to hold these values
    // and the start-menu field to show "MyApp\\".
    host.applySettings = [this] {
      record.defaultInstallDir = "C:\\Program Files\\MyApp";
      record.programFolderName = "MyApp";
      record.startMenuName = "MyApp";
      record.startMenuFlag = 1;
    };
    test::NoColours colours;
    BuildWizardWindow(ui, texts, "Demo", colours);
    PrepareWizard(ui, record, texts, host, flow);
  }
  void Use(int control, int kind = kKindClicked) {
    // The event is queued on the fake and taken back by WaitEvent, so the handler gets it exactly
    // as WaitEvent delivers it.
    ui.script.push_back({kEventControl, kWizardWindow, control, kind, {}});
    DispatchWizardEvent(ui, record, texts, host, flow, ui.WaitEvent());
  }

  FakeWindowServices ui;
  RecordingWizardHost host;
  RunRecord record;
  TextTable texts;
  WizardFlow flow;
};

TEST_F(FolderFieldsTest, InstallFolderIsCompletedOnlyWhenItLosesTheFocus) {
  ui.SetControlText(kProgDirField, "C:\\Tools");
  // Gaining the focus changes nothing; completion happens only on losing it. A second loss leaves
  // the text alone, since it now contains the name.
  Use(kProgDirField, kKindFocusGained);
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Tools");
  Use(kProgDirField, kKindFocusLost);
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Tools\\MyApp");
  Use(kProgDirField, kKindFocusLost);  // contains the name now
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Tools\\MyApp");
}

TEST_F(FolderFieldsTest, FolderChooserStartsAtTheDefaultFolderAndCompletesTheChoice) {
  ui.SetControlText(kProgDirField, "D:\\Elsewhere");
  // The three answers are a parent folder, a cancel, and a folder that already ends in the name
  // with its backslash, which is kept as it stands.
  ui.folderAnswers = {"C:\\Tools\\", "", "C:\\Tools\\MyApp\\"};
  Use(kProgDirChangeButton);
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Tools\\MyApp");
  Use(kProgDirChangeButton);  // cancelled: unchanged
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Tools\\MyApp");
  Use(kProgDirChangeButton);
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Tools\\MyApp\\");
  ASSERT_EQ(ui.folderRequests.size(), 3u);
  // Every request opens at the record's default install folder, not at the text in the field.
  for (const std::string& request : ui.folderRequests) {
    EXPECT_EQ(request, texts.requester.folderChooserTitle + "|C:\\Program Files\\MyApp");
  }
}

TEST_F(FolderFieldsTest, StartMenuFieldIsCompletedAndTheFolderFollowsIt) {
  // After preparation, the field shows the start-menu name with a trailing backslash.
  EXPECT_EQ(ui.GetControlText(kMenuDirField), "MyApp\\");
  ui.SetControlText(kMenuDirField, "");
  Use(kMenuDirField, kKindFocusLost);
  EXPECT_EQ(ui.GetControlText(kMenuDirField), "MyApp");
  // The folder is the user's Programs folder plus the field text and a backslash.
  EXPECT_EQ(record.startMenuFolder, host.userPrograms + "MyApp\\");
  ui.SetControlText(kMenuDirField, "Tools");
  Use(kMenuDirField, kKindFocusGained);
  EXPECT_EQ(ui.GetControlText(kMenuDirField), "Tools");
  Use(kMenuDirField, kKindFocusLost);
  EXPECT_EQ(ui.GetControlText(kMenuDirField), "Tools\\MyApp");
  EXPECT_EQ(record.startMenuFolder, host.userPrograms + "Tools\\MyApp\\");
}

TEST_F(FolderFieldsTest, BrowserResultSetsFieldFolderAndItsProgramsFolder) {
  // The second, empty answer means the browser was closed without a choice.
  host.browserAnswers = {"Games|C:\\ProgramData\\Programs\\", ""};
  Use(kMenuDirChangeButton);
  EXPECT_EQ(ui.GetControlText(kMenuDirField), "Games\\MyApp\\");
  EXPECT_EQ(record.startMenuFolder, "C:\\ProgramData\\Programs\\Games\\MyApp\\");
  // The browsed Programs folder is kept in the flow and becomes the base for later typing.
  EXPECT_EQ(flow.startMenuBase, "C:\\ProgramData\\Programs\\");
  Use(kMenuDirChangeButton);  // nothing picked: nothing changes
  EXPECT_EQ(ui.GetControlText(kMenuDirField), "Games\\MyApp\\");
  EXPECT_EQ(record.startMenuFolder, "C:\\ProgramData\\Programs\\Games\\MyApp\\");
  // Typing afterwards stays in the Programs folder picked last.
  ui.SetControlText(kMenuDirField, "Arcade");
  Use(kMenuDirField, kKindFocusLost);
  EXPECT_EQ(record.startMenuFolder, "C:\\ProgramData\\Programs\\Arcade\\MyApp\\");
}

}  // namespace
}  // namespace qv
