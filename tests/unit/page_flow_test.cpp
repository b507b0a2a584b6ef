// The wizard's page flow against the scripted stand-in: Next and Back by their
// tables with and without the documents, the licence options, Cancel, the
// close request, the event loop's end, and the preparation.
#include "driver/page_flow.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/start_menu_browser.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using test::FakeWindowServices;
using test::RecordingWizardHost;

// The setup folder every document and image path is built on; it ends in a backslash, so file
// names are appended to it directly.
constexpr char kSetup[] = "C:\\Temp\\{GUID}\\";

class PageFlowTest : public ::testing::Test {
 protected:
  // The ui member is declared before host, so ui is already constructed when host is given it
  // here.
  PageFlowTest() : host(ui) {
    record.setupFolder = kSetup;
    record.config.titel = "Demo";
    record.config.progExe = "Demo.exe";
    texts.page02.licenceTitle = "T2";
    texts.page02.licenceMessage = "M2";
    texts.page03.settingsTitle = "T3";
    texts.page03.settingsMessage = "M3";
    texts.page04.infoTitle = "T4";
    texts.page04.infoMessage = "M4";
    // Stands in for the settings step of the preparation; PreparationRunsInItsOrder expects the
    // program folder field to show the defaultInstallDir set here, so the field is bound after
    // this callback runs.
    host.applySettings = [this] {
      record.defaultInstallDir = "C:\\Program Files\\MyApp";
      record.programFolderName = "MyApp";
      record.startMenuName = "MyApp";
      record.startMenuFlag = 1;
      record.config.web = "https://example.org";
    };
  }

  // Builds and prepares the wizard with the documents asked for.
  void Start(bool licence, bool readme) {
    // A document needs both entries: the file set says it exists and the documents map gives the
    // text it shows; an empty text counts as missing (ADocumentWithoutTextCountsAsMissing).
    if (licence) {
      host.files.insert(std::string(kSetup) + "licence.txt");
      host.documents[std::string(kSetup) + "licence.txt"] = "The licence.";
    }
    if (readme) {
      host.files.insert(std::string(kSetup) + "readme.rtf");
      host.documents[std::string(kSetup) + "readme.rtf"] = "Read me.";
    }
    test::NoColours colours;
    // An ASSERT in this helper returns only from Start, not from the calling test.
    ASSERT_TRUE(BuildWizardWindow(ui, texts, "Demo", colours));
    PrepareWizard(ui, record, texts, host, flow);
  }

  // One event as the loop would take and dispatch it.
  void Use(int control, int kind = kKindClicked, int window = kWizardWindow) {
    // The event goes through the script and WaitEvent, so it takes the same path as one the loop
    // reads.
    ui.script.push_back({kEventControl, window, control, kind, {}});
    DispatchWizardEvent(ui, record, texts, host, flow, ui.WaitEvent());
  }
  void Next() { Use(kNextButton); }
  void Back() { Use(kBackButton); }

  // The page-level controls that are shown, as the page table lists them.
  std::set<int> Shown() {
    // Only these page-level controls are compared; the state of any other control does not affect
    // ExpectPage.
    std::set<int> shown;
    for (int c : {kWelcomePanel, kSplashImage, kHeaderPanel, kLicencePanel, kSettingsPanel, kInfoPanel,
                  kInstallPanel, kBackButton, kNextButton, kInstallButton, kCancelButton, kFinishButton}) {
      if (!ui.IsControlHidden(c)) shown.insert(c);
    }
    return shown;
  }
  // Checks the page number, the shown controls and (for pages 2 to 4) the header.
  void ExpectPage(int page) {
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(flow.pageNumber, page);
    // Entry 0 is padding so the page number indexes the table directly; page 5 shows Install where
    // pages 1 to 4 show Next.
    const std::set<int> expected[] = {
        {},
        {kWelcomePanel, kSplashImage, kNextButton, kCancelButton},
        {kHeaderPanel, kLicencePanel, kBackButton, kNextButton, kCancelButton},
        {kHeaderPanel, kSettingsPanel, kBackButton, kNextButton, kCancelButton},
        {kHeaderPanel, kInfoPanel, kBackButton, kNextButton, kCancelButton},
        {kInstallPanel, kSplashImage, kBackButton, kInstallButton, kCancelButton},
    };
    EXPECT_EQ(Shown(), expected[page]);
    const char* titles[] = {"", "", "T2", "T3", "T4", ""};
    const char* messages[] = {"", "", "M2", "M3", "M4", ""};
    // Pages 1 and 5 have no header, so their header texts are not checked.
    if (page >= 2 && page <= 4) {
      EXPECT_EQ(ui.GetControlText(kHeaderTitle), titles[page]);
      EXPECT_EQ(ui.GetControlText(kHeaderSubtitle), messages[page]);
    }
  }

  FakeWindowServices ui;
  RecordingWizardHost host;
  RunRecord record;
  TextTable texts;
  WizardFlow flow;
};

// Page 2 moves on with Next only after Yes is chosen, so the test selects it before the second
// Next.
TEST_F(PageFlowTest, NextAndBackThroughAllFivePagesWithBothDocuments) {
  Start(true, true);
  ExpectPage(1);
  Next();
  ExpectPage(2);
  Use(kAcceptYesOption);
  Next();
  ExpectPage(3);
  Next();
  ExpectPage(4);
  Next();
  ExpectPage(5);
  Back();
  ExpectPage(4);  // the header texts are still those of page 4
  Back();
  ExpectPage(3);
  Back();
  ExpectPage(2);
  Back();
  ExpectPage(1);
}

// A page whose document is missing is skipped in both directions; with neither document, Next goes
// 1, 3, 5 and Back goes 5, 3, 1.
TEST_F(PageFlowTest, PagesWithAnEmptyPaneAreSkippedBothWays) {
  struct Case {
    bool licence, readme;
    std::vector<int> forward;  // pages after each Next, from page 1
    std::vector<int> back;     // pages after each Back, from page 5
  } cases[] = {
      {false, false, {3, 5}, {3, 1}},
      {false, true, {3, 4, 5}, {4, 3, 1}},
      {true, false, {2, 3, 5}, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.licence) + std::to_string(c.readme));
    // Fresh fakes for each case; the no-op callback replaces the fixture's one, and only
    // pageNumber of the flow is reset.
    ui = FakeWindowServices();
    host = RecordingWizardHost(ui);
    host.applySettings = [] {};
    flow.pageNumber = 1;
    Start(c.licence, c.readme);
    for (int page : c.forward) {
      // Next stays disabled on page 2 until Yes is chosen, so Yes is clicked only when the flow
      // stands there.
      if (flow.pageNumber == 2) Use(kAcceptYesOption);
      Next();
      ExpectPage(page);
    }
    for (int page : c.back) {
      Back();
      ExpectPage(page);
    }
  }
}

// licence.rtf exists but shows no text, so page 2 is skipped and the first Next lands on page 3.
TEST_F(PageFlowTest, ADocumentWithoutTextCountsAsMissing) {
  host.files.insert(std::string(kSetup) + "licence.rtf");
  host.documents[std::string(kSetup) + "licence.rtf"] = "";  // the file shows no text
  Start(false, false);
  Next();
  ExpectPage(3);
}

// No is selected at preparation, so entering page 2 with Next disables Next until Yes is chosen.
TEST_F(PageFlowTest, NextButtonOnTheLicencePageFollowsTheOptions) {
  Start(true, false);
  EXPECT_EQ(ui.GetControlState(kAcceptNoOption), 1);  // selected from the start
  Next();
  EXPECT_TRUE(ui.IsControlDisabled(kNextButton));
  Use(kAcceptYesOption);
  EXPECT_FALSE(ui.IsControlDisabled(kNextButton));
  Use(kAcceptNoOption);
  EXPECT_TRUE(ui.IsControlDisabled(kNextButton));
  Back();  // page 1 enables it again
  ExpectPage(1);
  EXPECT_FALSE(ui.IsControlDisabled(kNextButton));
  Next();  // entering page 2 with Next applies the rule again
  EXPECT_TRUE(ui.IsControlDisabled(kNextButton));
  // Only the state changes here, so the button stays disabled until the next entry with Next reads
  // the state again.
  ui.SetControlState(kAcceptYesOption, 1);  // selected, without its event
  Back();
  Next();
  EXPECT_FALSE(ui.IsControlDisabled(kNextButton));
}

// Coming back to page 2 with Back does not apply the option rule: No is selected here, yet Next
// stays enabled.
TEST_F(PageFlowTest, BackToTheLicencePageLeavesNextButtonAsItWas) {
  Start(true, false);
  Next();
  Use(kAcceptYesOption);
  Next();
  ExpectPage(3);
  ui.SetControlState(kAcceptNoOption, 1);  // the rule ties it only on the way in with Next
  Back();
  ExpectPage(2);
  EXPECT_FALSE(ui.IsControlDisabled(kNextButton));
  // Moves to pages 3, 4 and 5 leave a disabled button disabled.
  ui.DisableControl(kNextButton, true);
  Next();
  EXPECT_TRUE(ui.IsControlDisabled(kNextButton));
}

// NextPage and BackPage are called directly: at either end the number stays, and an out-of-range
// number ends as 5 after NextPage.
TEST_F(PageFlowTest, PageNumbersOutsideTheTablesAreSetBack) {
  Start(true, true);
  flow.pageNumber = 5;
  NextPage(ui, flow, texts);
  EXPECT_EQ(flow.pageNumber, 5);
  flow.pageNumber = 1;
  BackPage(ui, flow, texts);
  EXPECT_EQ(flow.pageNumber, 1);
  flow.pageNumber = 127;  // wraps to -128 as a signed 8-bit number
  NextPage(ui, flow, texts);
  EXPECT_EQ(flow.pageNumber, 5);
}

// For each page, Next clicks are queued to reach it, then Cancel, then one Next that must stay
// unread; the single remaining script entry shows that the loop stopped at Cancel.
TEST_F(PageFlowTest, CancelEndsWithoutInstallingOnEveryPage) {
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    ui = FakeWindowServices();
    host = RecordingWizardHost(ui);
    record = RunRecord();
    record.setupFolder = kSetup;
    record.config.progExe = "Demo.exe";
    host.applySettings = [] {};
    Start(true, true);
    record.startProgram = 1;
    record.rebootFlag = 1;
    for (int p = 1; p < page; ++p) {
      // The state is set while the clicks are being queued, so when the queued Next enters page 2
      // the rule already sees Yes and the following Next can leave it.
      if (p == 2) ui.SetControlState(kAcceptYesOption, 1);
      ui.script.push_back({kEventControl, kWizardWindow, kNextButton, kKindClicked, {}});
    }
    ui.Click(kWizardWindow, kCancelButton);
    ui.Click(kWizardWindow, kNextButton);  // never taken: the loop has ended
    RunWizardLoop(ui, record, texts, host, flow);
    EXPECT_TRUE(flow.cancelled);
    EXPECT_TRUE(flow.quit);
    EXPECT_EQ(record.startProgram, 0);
    EXPECT_EQ(record.rebootFlag, 0);
    EXPECT_EQ(ui.script.size(), 1u);
    EXPECT_EQ(host.calls.back(), "stop-while");
    // rfind with position 0 finds only a prefix, so this checks that no recorded call begins with
    // "install".
    for (const std::string& call : host.calls) EXPECT_EQ(call.rfind("install", 0), std::string::npos);
    EXPECT_FALSE(ui.IsNumberedWindow(kWizardWindow));
  }
}

// Closing the wizard window quits without counting as a cancel: the flags set during preparation
// stay, the setup folder is removed last, both images are freed and only the wizard window is
// closed.
TEST_F(PageFlowTest, CloseRequestRemovesTheSetupFolderAndKeepsTheFlags) {
  host.applySettings = [this] {
    record.startProgram = 1;
    record.rebootFlag = 1;
  };
  // A splash file is present so that the splash image is loaded and its freeing can be checked
  // below.
  host.files.insert(std::string(kSetup) + "splash.bmp");
  Start(false, false);
  ui.Close(kStartMenuBrowserWindow);  // not the wizard's: ignored
  ui.Close(kWizardWindow);
  RunWizardLoop(ui, record, texts, host, flow);
  EXPECT_TRUE(flow.quit);
  EXPECT_FALSE(flow.cancelled);
  EXPECT_EQ(record.rebootFlag, 1);
  const std::vector<std::string> tail(host.calls.end() - 2, host.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"stop-while-at-close", "remove-setup-folder"}));
  EXPECT_FALSE(ui.IsImage(kSplashImageNumber));
  EXPECT_FALSE(ui.IsImage(kHeaderImage));
  EXPECT_EQ(ui.closedWindows, std::vector<int>{kWizardWindow});
}

// With an empty script, WaitEvent reports exhaustion, and the loop treats that as a cancel.
TEST_F(PageFlowTest, AWindowThatCanDeliverNoMoreEventsEndsTheWizardAsCancelled) {
  Start(false, false);
  RunWizardLoop(ui, record, texts, host, flow);  // nothing scripted
  EXPECT_TRUE(ui.scriptExhausted);
  EXPECT_TRUE(flow.quit);
  EXPECT_TRUE(flow.cancelled);
}

// A control event is taken by its control number even from window 7, an event of another kind
// changes nothing, and an unknown control number 99 is ignored.
TEST_F(PageFlowTest, ControlEventsCountWhateverTheWindowAndOtherEventsAreIgnored) {
  Start(true, false);
  Use(kNextButton, kKindClicked, 7);  // the number names the control
  ExpectPage(2);
  ui.script.push_back({12345, kWizardWindow, kNextButton, 0, {}});
  DispatchWizardEvent(ui, record, texts, host, flow, ui.WaitEvent());
  ExpectPage(2);
  Use(99);
  ExpectPage(2);
}

TEST_F(PageFlowTest, InstallAndFinishHandOver) {
  Start(false, false);
  // Without documents, pages 2 and 4 are skipped, so two Next clicks go from page 1 through 3 to
  // page 5.
  Next();
  Next();
  Use(kInstallButton);
  EXPECT_EQ(host.calls.back(), "install:" + host.userPrograms);
  // Finish copies the state of the run-program check into record.startProgram.
  ui.SetControlState(kRunProgCheck, 1);
  Use(kFinishButton);
  EXPECT_EQ(host.calls.back(), "stop-while");
  EXPECT_EQ(record.startProgram, 1);
  EXPECT_TRUE(flow.quit);
  EXPECT_FALSE(flow.cancelled);

  // quit is cleared so the second Finish is checked from the same starting state as the first.
  flow.quit = false;
  ui.SetControlState(kRunProgCheck, 0);  // never shown, or unticked
  Use(kFinishButton);
  EXPECT_EQ(record.startProgram, 0);
}

// A folder that is no full path would be taken from the installer's current
// folder: Install says so and waits for a better one.
TEST_F(PageFlowTest, InstallRefusesAFolderThatIsNoFullPath) {
  texts.requester.folderErrorTitle = "T8";
  texts.requester.folderErrorMessage = "M8";
  Start(false, false);
  Next();
  Next();
  // Each of these is refused: a lowercase macro is not expanded, and "MyApp", "\MyApp" and
  // "C:MyApp" lack a drive with a backslash; a refused Install makes no host call and shows the
  // T8/M8 message.
  for (const char* folder : {"%programfiles%MyApp", "MyApp", "\\MyApp", "C:MyApp"}) {
    ui.SetControlText(kProgDirField, folder);
    const size_t calls = host.calls.size();
    Use(kInstallButton);
    EXPECT_EQ(host.calls.size(), calls) << folder;
    ASSERT_FALSE(ui.messages.empty()) << folder;
    EXPECT_EQ(ui.messages.back().title, "T8");
    EXPECT_EQ(ui.messages.back().text, "M8");
    ui.messages.clear();
  }
  ui.SetControlText(kProgDirField, "D:\\Apps\\MyApp");
  Use(kInstallButton);
  EXPECT_EQ(host.calls.back(), "install:" + host.userPrograms);
  EXPECT_TRUE(ui.messages.empty());
}

// An Install command cancelled during its copy (and put back) ends the wizard
// as a Cancel does: no program start, no restart, no after-setup program.
TEST_F(PageFlowTest, AnInstallationCancelledDuringTheCopyEndsTheWizardAsCancelled) {
  Start(false, false);
  Next();
  Next();
  record.rebootFlag = 1;
  record.startProgram = 1;
  // The host reports the copy as cancelled, so Install ends the wizard as Cancel does and clears
  // both flags set just before.
  host.installCancelled = true;
  Use(kInstallButton);
  EXPECT_EQ(host.calls.back(), "stop-while");
  EXPECT_TRUE(flow.quit);
  EXPECT_TRUE(flow.cancelled);
  EXPECT_EQ(record.rebootFlag, 0);
  EXPECT_EQ(record.startProgram, 0);
}

// The link starts with record.config.web from the settings callback; a click passes the control's
// current text, quotes included.
TEST_F(PageFlowTest, HomepageLinkOpensItsCurrentText) {
  Start(false, false);
  EXPECT_EQ(ui.GetControlText(kHomepageLink), "https://example.org");
  ui.SetControlText(kHomepageLink, "see \"this\"");
  Use(kHomepageLink);
  EXPECT_EQ(host.calls.back(), "homepage:see \"this\"");
}

TEST_F(PageFlowTest, NoStartMenuCheckDisablesAndEnablesTheStartMenuField) {
  Start(false, false);
  // Dispatching the check event reads the check's state, so the state is set before each event.
  ui.SetControlState(kNoStartMenuCheck, 1);
  Use(kNoStartMenuCheck);
  EXPECT_TRUE(ui.IsControlDisabled(kMenuDirField));
  EXPECT_TRUE(ui.IsControlDisabled(kMenuDirChangeButton));
  ui.SetControlState(kNoStartMenuCheck, 0);
  Use(kNoStartMenuCheck);
  EXPECT_FALSE(ui.IsControlDisabled(kMenuDirField));
  EXPECT_FALSE(ui.IsControlDisabled(kMenuDirChangeButton));
}

// licence.rtf is asked for while licence.txt is not; the numbers in the expected document calls
// are compared as recorded.
TEST_F(PageFlowTest, PreparationRunsInItsOrder) {
  host.files = {std::string(kSetup) + "licence.rtf", std::string(kSetup) + "licence.txt",
                std::string(kSetup) + "readme.txt"};
  Start(false, false);
  const std::vector<std::string> expected = {
      "callback",
      "document:13:" + std::string(kSetup) + "licence.rtf",
      "document:11:" + std::string(kSetup) + "readme.txt",
      "settings",
      "separator",
      "start-while",
  };
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(ui.GetControlState(kAcceptNoOption), 1);
  EXPECT_EQ(ui.GetControlText(kProgDirField), "C:\\Program Files\\MyApp");  // bound after ApplySettings
  EXPECT_EQ(flow.pageNumber, 1);
  EXPECT_FALSE(flow.quit);
  EXPECT_FALSE(flow.cancelled);
  EXPECT_EQ(flow.startMenuBase, host.userPrograms);
}

// The header image keeps the value already there unless header.ico exists; the splash control
// points at kSplashImageNumber only when splash.bmp exists and is 0 otherwise.
TEST_F(PageFlowTest, ImagesFromTheSetupFolder) {
  struct Case {
    bool splash, header;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    ui = FakeWindowServices();
    host = RecordingWizardHost(ui);
    ui.images[kHeaderImage] = "<built-in>";
    if (c.splash) host.files.insert(std::string(kSetup) + "splash.bmp");
    if (c.header) host.files.insert(std::string(kSetup) + "header.ico");
    Start(false, false);
    EXPECT_EQ(ui.GetControlState(kSplashImage), c.splash ? kSplashImageNumber : 0);
    EXPECT_EQ(ui.IsImage(kSplashImageNumber), c.splash);
    EXPECT_EQ(ui.images[kHeaderImage], c.header ? std::string(kSetup) + "header.ico" : "<built-in>");
    EXPECT_EQ(ui.GetControlState(kHeaderIcon), kHeaderImage);
  }
}

}  // namespace
}  // namespace qv
