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

// The texts the window is built from; the tests compare control texts with these strings.
UninstallWindowTexts Texts() {
  UninstallWindowTexts texts;
  texts.titel = "uninstall Program";
  texts.uninstInfo = "Remove the following Program from your computer:";
  texts.programName = "Quorvel Demo";
  texts.msg = "Program files And registry entries will be removed.";
  texts.delAll = "Delete all(!) files in the directory (including user files).";
  // The window shows the "|" as a line break, as the warning test below expects.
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
  // The delete-all flag received by each remove call, in order.
  std::vector<bool> deleteAll;
  int runningAnswers = 0;  // programRunning answers true this many times
  bool removalSucceeds = true;
  // The window as it stood when Ready was pressed (the window's controls are
  // gone once it closes).
  std::map<int, FakeWindowServices::Control> atEnd;
  std::vector<std::pair<int64_t, int64_t>> progressSeen;  // value, maximum after each step

  // The lambdas capture the recorder and the fake by reference, so both must outlive the run;
  // WindowRun keeps them together for that reason.
  UninstallWindowActions Actions(FakeWindowServices& ui) {
    UninstallWindowActions actions;
    actions.programRunning = [this] {
      calls.push_back("running");
      // Post-decrement: with runningAnswers 1, the first call answers true and every later call
      // answers false.
      return runningAnswers-- > 0;
    };
    actions.beforeRemoval = [this] { calls.push_back("before"); };
    actions.remove = [this, &ui](bool all, const UninstallProgress& progress) {
      calls.push_back("remove");
      deleteAll.push_back(all);
      // Reports steps 1/3, 2/3 and 3/3 and reads the bar's record after each, so progressSeen
      // shows what the window wrote. A missing bar records nothing, and the test's comparison then
      // fails.
      for (size_t done = 1; done <= 3; ++done) {
        progress(done, 3);
        const FakeWindowServices::Control* bar = ui.Find(kUninstallProgressBar);
        if (bar != nullptr) progressSeen.push_back({bar->state, bar->maximum});
      }
      // Ready can only be pressed once the removal is over; queued any
      // earlier, the window's repaint loop during the removal would take it.
      ui.script.push_back({kEventControl, kUninstallWindow, kUninstallReadyButton, kKindClicked,
                           [this](FakeWindowServices& f) { atEnd = f.controls; }});
      // Ready is queued before the result is returned, so a failed removal also reaches the Ready
      // step.
      return removalSucceeds;
    };
    return actions;
  }
};

// One run of the window: the scripted window services, the stand-ins for
// the removal and the installation's texts. Built in place (the stand-ins
// hold on to both members), one per case.
struct WindowRun {
  FakeWindowServices ui;
  Recorder recorder;

  // Builds fresh actions bound to this run's fake on every call.
  UninstallWindowOutcome Run() { return Run(recorder.Actions(ui)); }
  UninstallWindowOutcome Run(const UninstallWindowActions& actions) { return RunUninstallWindow(ui, Texts(), actions); }

  // The run ended on its own: the window is gone and the loop did not wait
  // beyond the scripted events.
  void ExpectWindowClosedBeforeScriptEnd(const std::string& what) const {
    EXPECT_FALSE(ui.scriptExhausted) << what;
    EXPECT_FALSE(ui.IsNumberedWindow(kUninstallWindow)) << what;
  }
};

// The two ways of giving up while the window waits for a choice.
struct GiveUp {
  const char* name;
  FakeWindowServices::ScriptedEvent event;
};
// Both events are aimed at the uninstall window; the close request carries control 0 and kind 0.
std::vector<GiveUp> GiveUpEvents() {
  return {
      {"Cancel", {kEventControl, kUninstallWindow, kUninstallCancelButton, kKindClicked, {}}},
      {"close box", {kEventCloseRequest, kUninstallWindow, 0, 0, {}}},
  };
}

// The close request's hook copies the controls and the window while the window is still up and
// waiting for a choice; closing before OK gives Cancelled.
TEST(UninstallWindow, BuildsTheWindowWithTheInstallationsTexts) {
  WindowRun run;
  std::map<int, FakeWindowServices::Control> shown;
  FakeWindowServices::Window window;
  run.ui.script.push_back({kEventCloseRequest, kUninstallWindow, 0, 0, [&](FakeWindowServices& f) {
                             shown = f.controls;
                             window = f.windows[kUninstallWindow];
                           }});
  EXPECT_EQ(run.Run(), UninstallWindowOutcome::Cancelled);

  EXPECT_EQ(window.title, " uninstall Program");
  // The bool field is compared with 0 and 1 here and in the table, since bool converts to int.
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
  // ASSERT stops the test at the first missing control, so the lookup below always finds the
  // number.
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
  // The window is closed exactly once.
  EXPECT_EQ(run.ui.closedWindows, std::vector<int>{kUninstallWindow});
}

// Each give-up gets its own run. No action is called, not even the running-program check.
TEST(UninstallWindow, GivingUpBeforeOkRemovesNothing) {
  for (const GiveUp& c : GiveUpEvents()) {
    WindowRun run;
    run.ui.script.push_back(c.event);
    EXPECT_EQ(run.Run(), UninstallWindowOutcome::Cancelled) << c.name;
    EXPECT_TRUE(run.recorder.calls.empty()) << c.name;
    run.ExpectWindowClosedBeforeScriptEnd(c.name);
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
    // bool converts to "0" or "1", so the case without a tick that succeeds is traced as "01".
    SCOPED_TRACE(std::to_string(c.tick) + std::to_string(c.succeeds));
    WindowRun run;
    Recorder& recorder = run.recorder;
    recorder.removalSucceeds = c.succeeds;
    // The check box's click reaches the window first. The fake does not toggle a check box on a
    // click, so the OK hook sets the ticked state just before OK is delivered.
    if (c.tick) run.ui.Click(kUninstallWindow, kUninstallDeleteAllCheck);
    run.ui.script.push_back(
        {kEventControl, kUninstallWindow, kUninstallOkButton, kKindClicked, [&](FakeWindowServices& f) {
           if (c.tick) f.SetControlState(kUninstallDeleteAllCheck, 1);
         }});
    EXPECT_EQ(run.Run(), UninstallWindowOutcome::Removed);

    // The running check comes first, then the preparation, then the removal itself.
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
    EXPECT_EQ(run.ui.focused, kUninstallReadyButton);
    run.ExpectWindowClosedBeforeScriptEnd("after Ready");
  }
}

// The first OK finds the program running and shows the warning. The second OK's hook reads the
// status label before that OK arrives, so it sees the warning with "|" turned into "\n". The
// second check then answers false and the removal runs.
TEST(UninstallWindow, WarnsWhileTheProgramRunsAndChecksAgainOnOk) {
  WindowRun run;
  run.recorder.runningAnswers = 1;
  std::string warning;
  run.ui.Click(kUninstallWindow, kUninstallOkButton);
  run.ui.script.push_back({kEventControl, kUninstallWindow, kUninstallOkButton, kKindClicked,
                           [&](FakeWindowServices& f) { warning = f.GetControlText(kUninstallStatusLabel); }});
  EXPECT_EQ(run.Run(), UninstallWindowOutcome::Removed);
  EXPECT_EQ(warning, "Close Program first!\nThen press OK!");
  EXPECT_EQ(run.recorder.calls, (std::vector<std::string>{"running", "running", "before", "remove"}));
  EXPECT_EQ(run.recorder.atEnd[kUninstallStatusLabel].text, "Uninstalling completed.") << "the warning is replaced";
}

// With five true answers, both OKs see the program running. Giving up after that returns
// ProgramRunning, and neither the preparation nor the removal is ever called.
TEST(UninstallWindow, GivingUpAfterTheWarningMeansTheProgramRuns) {
  for (const GiveUp& c : GiveUpEvents()) {
    WindowRun run;
    run.recorder.runningAnswers = 5;
    run.ui.Click(kUninstallWindow, kUninstallOkButton);
    run.ui.Click(kUninstallWindow, kUninstallOkButton);
    run.ui.script.push_back(c.event);
    EXPECT_EQ(run.Run(), UninstallWindowOutcome::ProgramRunning) << c.name;
    EXPECT_EQ(run.recorder.calls, (std::vector<std::string>{"running", "running"})) << c.name;
    EXPECT_FALSE(run.ui.IsNumberedWindow(kUninstallWindow)) << c.name;
  }
}

// Another window's event with the OK button's number, another window's close request and a click
// on a label must all be passed over; only the Cancel ends the run, and it does so before the
// script runs out.
TEST(UninstallWindow, IgnoresEventsOfOtherWindowsAndControls) {
  WindowRun run;
  run.ui.Click(1, kUninstallOkButton);  // another window's event with the same number
  run.ui.Close(5);                      // another window closing
  run.ui.Click(kUninstallWindow, kUninstallInfoLabel);
  run.ui.Click(kUninstallWindow, kUninstallCancelButton);
  EXPECT_EQ(run.Run(), UninstallWindowOutcome::Cancelled);
  EXPECT_TRUE(run.recorder.calls.empty());
  EXPECT_FALSE(run.ui.scriptExhausted);
}

TEST(UninstallWindow, ReadyWaitsForItsOwnButton) {
  WindowRun run;
  bool stillOpen = false;
  UninstallWindowActions actions = run.recorder.Actions(run.ui);
  // The recorder's remove, which queues the real Ready at the back of the script.
  const auto remove = actions.remove;
  actions.remove = [&](bool all, const UninstallProgress& progress) {
    const bool result = remove(all, progress);
    // A stray OK (hidden by now) and another window's Ready come before it.
    run.ui.script.push_front({kEventControl, 1, kUninstallReadyButton, kKindClicked, {}});
    run.ui.script.push_front({kEventControl, kUninstallWindow, kUninstallOkButton, kKindClicked,
                              [&](FakeWindowServices& f) { stillOpen = f.IsNumberedWindow(kUninstallWindow); }});
    return result;
  };
  run.ui.Click(kUninstallWindow, kUninstallOkButton);
  EXPECT_EQ(run.Run(actions), UninstallWindowOutcome::Removed);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(run.recorder.calls, (std::vector<std::string>{"running", "before", "remove"}));
  EXPECT_FALSE(run.recorder.atEnd.empty());
  EXPECT_FALSE(run.ui.scriptExhausted);
}

// When opening fails, the outcome is NoWindow, no action runs, and the queued OK is never read.
TEST(UninstallWindow, NoWindowNoRemoval) {
  WindowRun run;
  run.ui.failOpenWindow = true;
  run.ui.Click(kUninstallWindow, kUninstallOkButton);
  EXPECT_EQ(run.Run(), UninstallWindowOutcome::NoWindow);
  EXPECT_TRUE(run.recorder.calls.empty());
}

}  // namespace
}  // namespace qv
