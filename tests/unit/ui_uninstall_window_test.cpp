// The uninstaller's window against a scripted stand-in for the window services.
#include "ui/uninstall_window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui_fake_window_services.h"

namespace qv {
namespace {

using test::FakeWindowServices;

UninstallWindowTexts Texts() {
  UninstallWindowTexts texts;
  texts.titel = "uninstall Program";
  texts.uninstInfo = "Remove the following Program from your computer:";
  texts.programName = "Quorvel Demo";
  texts.msg = "Program files And registry entries will be removed.";
  texts.delAll = "Delete all(!) files in the directory (including user files).";
  texts.mutex = "Close Program first!|Then press OK!";
  texts.status = "Uninstalling completed.";
  texts.error = "Uninstalling Program Not possible.";
  texts.ok = "OK";
  texts.cancel = "Cancel";
  texts.ready = "Ready";
  return texts;
}

// What the test's stand-ins for the removal and the running-instance check saw.
struct Recorder {
  std::vector<std::string> calls;  // "running", "before", "remove"
  std::vector<bool> deleteAll;
  int runningAnswers = 0;  // programRunning answers true this many times
  bool removalSucceeds = true;
  // The window as it stood when Ready was pressed (the window's controls are
  // gone once it closes).
  std::map<int, FakeWindowServices::Control> atEnd;
  std::vector<std::pair<int64_t, int64_t>> progressSeen;  // value, maximum after each step

  UninstallWindowActions Actions(FakeWindowServices& ui) {
    UninstallWindowActions actions;
    actions.programRunning = [this] {
      calls.push_back("running");
      return runningAnswers-- > 0;
    };
    actions.beforeRemoval = [this] { calls.push_back("before"); };
    actions.remove = [this, &ui](bool all, const UninstallProgress& progress) {
      calls.push_back("remove");
      deleteAll.push_back(all);
      for (size_t done = 1; done <= 3; ++done) {
        progress(done, 3);
        const FakeWindowServices::Control* bar = ui.Find(kUninstallProgressBar);
        if (bar != nullptr) progressSeen.push_back({bar->state, bar->maximum});
      }
      // Ready can only be pressed once the removal is over; queued any
      // earlier, the window's repaint loop during the removal would take it.
      ui.script.push_back({kEventControl, kUninstallWindow, kUninstallReadyButton, kKindClicked,
                           [this](FakeWindowServices& f) { atEnd = f.controls; }});
      return removalSucceeds;
    };
    return actions;
  }
};

TEST(UninstallWindow, BuildsTheWindowWithTheInstallationsTexts) {
  FakeWindowServices ui;
  std::map<int, FakeWindowServices::Control> shown;
  FakeWindowServices::Window window;
  ui.script.push_back({kEventCloseRequest, kUninstallWindow, 0, 0, [&](FakeWindowServices& f) {
                         shown = f.controls;
                         window = f.windows[kUninstallWindow];
                       }});
  Recorder recorder;
  EXPECT_EQ(RunUninstallWindow(ui, Texts(), recorder.Actions(ui)), UninstallWindowOutcome::Cancelled);

  EXPECT_EQ(window.title, " uninstall Program");
  EXPECT_EQ(window.hidden, 0);
  EXPECT_NE(window.flags & kWindowCloseBox, 0);
  struct Expected {
    int number;
    const char* kind;
    const char* text;
    int hidden;
  } expected[] = {
      {kUninstallInfoLabel, "label", "Remove the following Program from your computer:", 0},
      {kUninstallProgramLabel, "label", "Quorvel Demo", 0},
      {kUninstallMessageLabel, "label", "Program files And registry entries will be removed.", 0},
      {kUninstallDeleteAllCheck, "checkbox", "Delete all(!) files in the directory (including user files).", 0},
      {kUninstallProgressBar, "progress", "", 1},
      {kUninstallStatusLabel, "label", "", 0},
      {kUninstallOkButton, "button", "OK", 0},
      {kUninstallCancelButton, "button", "Cancel", 0},
      {kUninstallReadyButton, "button", "Ready", 1},
  };
  for (const Expected& e : expected) {
    ASSERT_EQ(shown.count(e.number), 1u) << e.number;
    const FakeWindowServices::Control& c = shown[e.number];
    EXPECT_EQ(c.window, kUninstallWindow) << e.number;
    EXPECT_EQ(c.kind, e.kind) << e.number;
    EXPECT_EQ(c.text, e.text) << e.number;
    EXPECT_EQ(c.hidden, e.hidden) << e.number;
  }
  EXPECT_EQ(shown[kUninstallDeleteAllCheck].state, 0) << "user files stay unless the user asks";
  EXPECT_NE(shown[kUninstallProgramLabel].font, 0) << "the program's name stands out";
  EXPECT_EQ(ui.closedWindows, std::vector<int>{kUninstallWindow});
}

TEST(UninstallWindow, GivingUpBeforeOkRemovesNothing) {
  struct Case {
    const char* name;
    FakeWindowServices::ScriptedEvent event;
  } cases[] = {
      {"Cancel", {kEventControl, kUninstallWindow, kUninstallCancelButton, kKindClicked, {}}},
      {"close box", {kEventCloseRequest, kUninstallWindow, 0, 0, {}}},
  };
  for (const Case& c : cases) {
    FakeWindowServices ui;
    Recorder recorder;
    ui.script.push_back(c.event);
    EXPECT_EQ(RunUninstallWindow(ui, Texts(), recorder.Actions(ui)), UninstallWindowOutcome::Cancelled) << c.name;
    EXPECT_TRUE(recorder.calls.empty()) << c.name;
    EXPECT_FALSE(ui.scriptExhausted) << c.name;
    EXPECT_FALSE(ui.IsNumberedWindow(kUninstallWindow)) << c.name;
  }
}

TEST(UninstallWindow, OkRemovesWithTheDeleteAllChoiceAndShowsTheOutcome) {
  struct Case {
    bool tick;
    bool succeeds;
    const char* status;
  } cases[] = {
      {false, true, "Uninstalling completed."},
      {true, true, "Uninstalling completed."},
      {false, false, "Uninstalling Program Not possible."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tick) + std::to_string(c.succeeds));
    FakeWindowServices ui;
    Recorder recorder;
    recorder.removalSucceeds = c.succeeds;
    if (c.tick) ui.Click(kUninstallWindow, kUninstallDeleteAllCheck);
    ui.script.push_back({kEventControl, kUninstallWindow, kUninstallOkButton, kKindClicked, [&](FakeWindowServices& f) {
                           if (c.tick) f.SetControlState(kUninstallDeleteAllCheck, 1);
                         }});
    EXPECT_EQ(RunUninstallWindow(ui, Texts(), recorder.Actions(ui)), UninstallWindowOutcome::Removed);

    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"running", "before", "remove"}));
    EXPECT_EQ(recorder.deleteAll, std::vector<bool>{c.tick});
    EXPECT_EQ(recorder.progressSeen, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {2, 3}, {3, 3}}));
    ASSERT_FALSE(recorder.atEnd.empty()) << "Ready was never offered";
    EXPECT_EQ(recorder.atEnd[kUninstallStatusLabel].text, c.status);
    EXPECT_EQ(recorder.atEnd[kUninstallProgressBar].hidden, 0);
    EXPECT_EQ(recorder.atEnd[kUninstallOkButton].hidden, 1);
    EXPECT_EQ(recorder.atEnd[kUninstallCancelButton].hidden, 1);
    EXPECT_EQ(recorder.atEnd[kUninstallReadyButton].hidden, 0);
    EXPECT_EQ(recorder.atEnd[kUninstallDeleteAllCheck].disabled, 1) << "the choice is made";
    EXPECT_EQ(ui.focused, kUninstallReadyButton);
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_FALSE(ui.IsNumberedWindow(kUninstallWindow));
  }
}

TEST(UninstallWindow, WarnsWhileTheProgramRunsAndChecksAgainOnOk) {
  FakeWindowServices ui;
  Recorder recorder;
  recorder.runningAnswers = 1;
  std::string warning;
  ui.Click(kUninstallWindow, kUninstallOkButton);
  ui.script.push_back({kEventControl, kUninstallWindow, kUninstallOkButton, kKindClicked,
                       [&](FakeWindowServices& f) { warning = f.GetControlText(kUninstallStatusLabel); }});
  EXPECT_EQ(RunUninstallWindow(ui, Texts(), recorder.Actions(ui)), UninstallWindowOutcome::Removed);
  EXPECT_EQ(warning, "Close Program first!\nThen press OK!");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"running", "running", "before", "remove"}));
  EXPECT_EQ(recorder.atEnd[kUninstallStatusLabel].text, "Uninstalling completed.") << "the warning is replaced";
}

TEST(UninstallWindow, GivingUpAfterTheWarningMeansTheProgramRuns) {
  struct Case {
    const char* name;
    FakeWindowServices::ScriptedEvent event;
  } cases[] = {
      {"Cancel", {kEventControl, kUninstallWindow, kUninstallCancelButton, kKindClicked, {}}},
      {"close box", {kEventCloseRequest, kUninstallWindow, 0, 0, {}}},
  };
  for (const Case& c : cases) {
    FakeWindowServices ui;
    Recorder recorder;
    recorder.runningAnswers = 5;
    ui.Click(kUninstallWindow, kUninstallOkButton);
    ui.Click(kUninstallWindow, kUninstallOkButton);
    ui.script.push_back(c.event);
    EXPECT_EQ(RunUninstallWindow(ui, Texts(), recorder.Actions(ui)), UninstallWindowOutcome::ProgramRunning) << c.name;
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"running", "running"})) << c.name;
    EXPECT_FALSE(ui.IsNumberedWindow(kUninstallWindow)) << c.name;
  }
}

TEST(UninstallWindow, IgnoresEventsOfOtherWindowsAndControls) {
  FakeWindowServices ui;
  Recorder recorder;
  ui.Click(1, kUninstallOkButton);  // another window's event with the same number
  ui.Close(5);                      // another window closing
  ui.Click(kUninstallWindow, kUninstallInfoLabel);
  ui.Click(kUninstallWindow, kUninstallCancelButton);
  EXPECT_EQ(RunUninstallWindow(ui, Texts(), recorder.Actions(ui)), UninstallWindowOutcome::Cancelled);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FALSE(ui.scriptExhausted);
}

TEST(UninstallWindow, ReadyWaitsForItsOwnButton) {
  FakeWindowServices ui;
  Recorder recorder;
  bool stillOpen = false;
  UninstallWindowActions actions = recorder.Actions(ui);
  const auto remove = actions.remove;
  actions.remove = [&](bool all, const UninstallProgress& progress) {
    const bool result = remove(all, progress);
    // A stray OK (hidden by now) and another window's Ready come before it.
    ui.script.push_front({kEventControl, 1, kUninstallReadyButton, kKindClicked, {}});
    ui.script.push_front({kEventControl, kUninstallWindow, kUninstallOkButton, kKindClicked,
                          [&](FakeWindowServices& f) { stillOpen = f.IsNumberedWindow(kUninstallWindow); }});
    return result;
  };
  ui.Click(kUninstallWindow, kUninstallOkButton);
  EXPECT_EQ(RunUninstallWindow(ui, Texts(), actions), UninstallWindowOutcome::Removed);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"running", "before", "remove"}));
  EXPECT_FALSE(recorder.atEnd.empty());
  EXPECT_FALSE(ui.scriptExhausted);
}

TEST(UninstallWindow, NoWindowNoRemoval) {
  FakeWindowServices ui;
  ui.failOpenWindow = true;
  Recorder recorder;
  ui.Click(kUninstallWindow, kUninstallOkButton);
  EXPECT_EQ(RunUninstallWindow(ui, Texts(), recorder.Actions(ui)), UninstallWindowOutcome::NoWindow);
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
}  // namespace qv
