/*
 * Runs the uninstaller's window from start to end using only WindowServices calls. It builds the
 * window hidden, shows it and waits until the user confirms, cancels or closes it. On a confirmed
 * removal it disables the input and calls the caller's removal with a progress callback that
 * drains events after each step. Then it swaps OK and Cancel for Ready and waits for Ready or the
 * close box. Every path that built the window also closes it.
 */
#include "ui/uninstall_window.h"

#include "base/text.h"
#include "ui/window_services.h"

namespace qv {
namespace {

// Fonts are kept by number; the program's name takes its label's number.
constexpr int kProgramFont = kUninstallProgramLabel;

bool BuildUninstallWindow(WindowServices& ui, const UninstallWindowTexts& texts) {
  if (!ui.OpenNumberedWindow(kUninstallWindow, 0, 0, 400, 240, " " + texts.titel,
                             kWindowCloseBox | kWindowCentreScreen | kWindowHidden, 0)) {
    return false;
  }
  // The && chain stops at the first failed Add. Ready takes Cancel's place (305, 202), so it is
  // hidden below until the end.
  const bool built = ui.AddLabel(kUninstallInfoLabel, 15, 15, 370, 16, texts.uninstInfo, 0) &&
                     ui.AddLabel(kUninstallProgramLabel, 15, 34, 370, 18, texts.programName, 0) &&
                     ui.AddLabel(kUninstallMessageLabel, 15, 62, 370, 30, texts.msg, 0) &&
                     ui.AddCheckBox(kUninstallDeleteAllCheck, 15, 96, 370, 20, texts.delAll) &&
                     ui.AddProgressBar(kUninstallProgressBar, 15, 128, 370, 16, 0, 1) &&
                     ui.AddLabel(kUninstallStatusLabel, 15, 152, 370, 34, "", 0) &&
                     ui.AddButton(kUninstallOkButton, 210, 202, 80, 24, texts.ok) &&
                     ui.AddButton(kUninstallCancelButton, 305, 202, 80, 24, texts.cancel) &&
                     ui.AddButton(kUninstallReadyButton, 305, 202, 80, 24, texts.ready);
  // Closing here removes the half-built window, so a failed build leaves no numbered window
  // behind.
  if (!built) {
    ui.CloseNumberedWindow(kUninstallWindow);
    return false;
  }
  // The bold font is optional: if it fails to load, the label keeps its default font and the
  // window is still used.
  if (ui.LoadFont(kProgramFont, "Arial", 10, 1)) ui.SetControlFont(kUninstallProgramLabel, kProgramFont);
  ui.HideControl(kUninstallProgressBar, true);
  ui.HideControl(kUninstallReadyButton, true);
  return true;
}

enum class Choice { Remove, Cancel, Stopped };

// Waits for OK with the program closed, or for Cancel or the close box. Once
// the warning has been shown, giving up means the program is still running.
Choice WaitForChoice(WindowServices& ui, const UninstallWindowTexts& texts, const UninstallWindowActions& actions) {
  bool warned = false;
  for (;;) {
    const int event = ui.WaitEvent();
    // kEventNone means no window exists or the message queue failed, so nothing more can come;
    // this counts as giving up.
    if (event == kEventNone) return warned ? Choice::Stopped : Choice::Cancel;
    // Events of other windows are skipped, not handled.
    if (ui.EventWindow() != kUninstallWindow) continue;
    const bool giveUp =
        event == kEventCloseRequest || (event == kEventControl && ui.EventControl() == kUninstallCancelButton);
    if (giveUp) return warned ? Choice::Stopped : Choice::Cancel;
    if (event != kEventControl || ui.EventControl() != kUninstallOkButton) continue;
    // Without a programRunning check, OK goes straight to the removal.
    if (!actions.programRunning || !actions.programRunning()) return Choice::Remove;
    // Each further OK checks again. Cancel or the close box after this warning reports Stopped
    // rather than Cancel.
    ui.SetControlText(kUninstallStatusLabel, ReplaceAll(texts.mutex, "|", "\n"));
    warned = true;
  }
}

// Lets the windows repaint during the removal; what the user does meanwhile
// is taken from the queue and dropped (nothing can be stopped half way).
void DrainEvents(WindowServices& ui) {
  while (ui.PollEvent() != kEventNone) {
  }
}

bool RemoveWithProgress(WindowServices& ui, const UninstallWindowActions& actions) {
  // The check box is read before it is disabled; state 1 means checked.
  const bool deleteAll = ui.GetControlState(kUninstallDeleteAllCheck) == 1;
  ui.DisableControl(kUninstallDeleteAllCheck, true);
  ui.DisableControl(kUninstallOkButton, true);
  ui.DisableControl(kUninstallCancelButton, true);
  ui.SetControlText(kUninstallStatusLabel, "");
  ui.SetControlState(kUninstallProgressBar, 0);
  ui.HideControl(kUninstallProgressBar, false);
  // Lets the disabled controls and the shown bar repaint before beforeRemoval runs.
  DrainEvents(ui);
  if (actions.beforeRemoval) actions.beforeRemoval();
  // With no remove action the result is false, so the status line shows the error text.
  if (!actions.remove) return false;
  // Starting at -1 makes the first callback always set the bar's maximum. Later calls set it only
  // when total changes: totals 40, 40, 41 set it twice.
  int64_t maximum = -1;
  return actions.remove(deleteAll, [&](size_t done, size_t total) {
    if (static_cast<int64_t>(total) != maximum) {
      maximum = static_cast<int64_t>(total);
      ui.SetProgressMaximum(kUninstallProgressBar, maximum);
    }
    ui.SetControlState(kUninstallProgressBar, static_cast<int64_t>(done));
    DrainEvents(ui);
  });
}

void WaitForReady(WindowServices& ui) {
  for (;;) {
    const int event = ui.WaitEvent();
    if (event == kEventNone) return;
    if (ui.EventWindow() != kUninstallWindow) continue;
    // The close box here counts the same as Ready.
    if (event == kEventCloseRequest) return;
    if (event == kEventControl && ui.EventControl() == kUninstallReadyButton) return;
  }
}

}  // namespace

UninstallWindowOutcome RunUninstallWindow(WindowServices& ui, const UninstallWindowTexts& texts,
                                          const UninstallWindowActions& actions) {
  if (!BuildUninstallWindow(ui, texts)) return UninstallWindowOutcome::NoWindow;
  ui.ShowNumberedWindow(kUninstallWindow, 0);
  ui.FocusControl(kUninstallCancelButton);
  const Choice choice = WaitForChoice(ui, texts, actions);
  if (choice != Choice::Remove) {
    ui.CloseNumberedWindow(kUninstallWindow);
    return choice == Choice::Stopped ? UninstallWindowOutcome::ProgramRunning : UninstallWindowOutcome::Cancelled;
  }
  const bool removed = RemoveWithProgress(ui, actions);
  ui.SetControlText(kUninstallStatusLabel, removed ? texts.status : texts.error);
  ui.HideControl(kUninstallOkButton, true);
  ui.HideControl(kUninstallCancelButton, true);
  ui.HideControl(kUninstallReadyButton, false);
  ui.FocusControl(kUninstallReadyButton);
  WaitForReady(ui);
  ui.CloseNumberedWindow(kUninstallWindow);
  // This outcome is returned whether or not the removal succeeded; success shows only in the
  // status text.
  return UninstallWindowOutcome::Removed;
}

}  // namespace qv
