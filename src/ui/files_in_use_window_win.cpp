/*
 * Asks what to do about running programs that hold files by showing `lines` in window 7, which is
 * owned by window 1. AskAboutFilesInUse builds the window, disables window 1 and waits until
 * Retry, Close or Continue is pressed or window 7 is asked to close. It then enables window 1
 * again and closes window 7. The Close button is disabled when the caller says the programs cannot
 * be closed.
 */
#include "ui/files_in_use_window_win.h"

#include "setup/text_table.h"
#include "ui/window_services.h"
#include "ui/wizard_window.h"

namespace qv {
namespace {

bool BuildWindow(WindowServices& ui, const TextTable& texts, const std::vector<std::string>& lines, bool canClose) {
  if (!ui.OpenNumberedWindow(kFilesInUseWindow, 0, 0, 400, 230, " " + texts.requester.filesInUseTitle,
                             kWindowCloseBox | kWindowCentreOwner | kWindowHidden, kWizardWindow)) {
    return false;
  }
  const bool built = ui.AddLabel(kFilesInUseMessage, 12, 10, 376, 45, texts.requester.filesInUseMessage, 0) &&
                     ui.AddListBox(kFilesInUseList, 12, 58, 376, 120) &&
                     ui.AddButton(kFilesInUseRetry, 12, 192, 116, 26, texts.buttons.retry) &&
                     ui.AddButton(kFilesInUseClose, 142, 192, 116, 26, texts.buttons.closePrograms) &&
                     ui.AddButton(kFilesInUseContinue, 272, 192, 116, 26, texts.buttons.continueAnyway);
  if (!built) {
    ui.CloseNumberedWindow(kFilesInUseWindow);
    return false;
  }
  // Lines are appended in their given order (-1 adds at the end); a line that cannot be added is
  // skipped.
  for (const std::string& line : lines) (void)ui.AddControlItem(kFilesInUseList, -1, line);
  // Programs the system cannot name cannot be closed by the installer.
  ui.DisableControl(kFilesInUseClose, !canClose);
  return true;
}

}  // namespace

FilesInUseAnswer AskAboutFilesInUse(WindowServices& ui, const TextTable& texts, const std::vector<std::string>& lines,
                                    bool canClose) {
  // Without a window no one can answer, so the run goes on as Continue.
  if (!BuildWindow(ui, texts, lines, canClose)) return FilesInUseAnswer::kContinue;
  ui.ShowNumberedWindow(kFilesInUseWindow, false);
  ui.EnableNumberedWindow(kWizardWindow, false);
  // Retry is the starting value, so both the Retry button and a close request end the loop without
  // setting it.
  FilesInUseAnswer answer = FilesInUseAnswer::kRetry;
  for (;;) {
    const int event = ui.WaitEvent();
    if (event == kEventNone) {
      answer = FilesInUseAnswer::kContinue;  // the queue failed: go on rather than hang
      break;
    }
    // Close requests for other windows are ignored and the wait goes on.
    if (event == kEventCloseRequest && ui.EventWindow() == kFilesInUseWindow) break;
    if (event != kEventControl) continue;
    const int control = ui.EventControl();
    if (control == kFilesInUseRetry) break;
    if (control == kFilesInUseClose) {
      answer = FilesInUseAnswer::kClose;
      break;
    }
    if (control == kFilesInUseContinue) {
      answer = FilesInUseAnswer::kContinue;
      break;
    }
  }
  ui.EnableNumberedWindow(kWizardWindow, true);
  ui.CloseNumberedWindow(kFilesInUseWindow);
  return answer;
}

}  // namespace qv
