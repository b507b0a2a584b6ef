/*
 * Asks whether a newer file should replace an existing one by showing both files' version,
 * language and description in window 4, then copies the file when the answer is Yes.
 * AskReplaceFile is the entry point: BuildDialog creates the hidden window, ShowFileLines fills
 * the values, and a wait loop runs with window 1 disabled until a button is pressed. Window 1 is
 * enabled again and window 4 closed on every exit from the loop, and each answer is logged. The
 * copy after Yes reports to report_, which is the dialog itself unless ReportCopiesTo names
 * another CopyFileUi.
 */
#include "ui/copy_file_dialog_win.h"

#include <windows.h>

#include "base/path.h"
#include "platform/file_version.h"
#include "platform/run_log.h"
#include "setup/text_table.h"
#include "ui/window_services.h"

namespace qv {
namespace {

// Number of the window that is disabled during the question and enabled again afterwards, whatever
// the answer.
constexpr int kWizardWindow = 1;
// Fonts are kept by number; the question's font takes the label's number.
constexpr int kQuestionFont = kReplaceQuestionLabel;

// One frame of three value lines: numbers of the frame, the three captions
// and the three values, and the frame's top edge.
struct FileFrame {
  // The caption numbers sit between a frame's number and its value numbers (45 to 47 after 44, 53
  // to 55 after 52).
  int frame, captionVersion, captionLanguage, captionDescription;
  int version, language, description;
  int top;
  // Held by reference, so the text must outlive the FileFrame; both calls build the frame in place
  // from a TextTable text.
  const std::string& caption;
};

// Each frame is 320 by 85, with right-aligned captions at x 20 and values at x 105 on rows top+20,
// +40 and +60. For example, the new-file frame at top 120 has rows at 140, 160 and 180 and ends at
// 205, just above the buttons at 210. The && chain stops at the first control that fails and
// leaves the earlier controls in place.
bool AddFileFrame(WindowServices& ui, const FileVersionTexts& t, const FileFrame& f) {
  return ui.AddGroupFrame(f.frame, 10, f.top, 320, 85, f.caption, 0) &&
         ui.AddLabel(f.captionVersion, 20, f.top + 20, 80, 15, t.versionLabel, kLabelRight) &&
         ui.AddLabel(f.captionLanguage, 20, f.top + 40, 80, 15, t.languageLabel, kLabelRight) &&
         ui.AddLabel(f.captionDescription, 20, f.top + 60, 80, 15, t.descriptionLabel, kLabelRight) &&
         ui.AddLabel(f.version, 105, f.top + 20, 215, 15, "", 0) &&
         ui.AddLabel(f.language, 105, f.top + 40, 215, 15, "", 0) &&
         ui.AddLabel(f.description, 105, f.top + 60, 215, 15, "", 0);
}

bool BuildDialog(WindowServices& ui, const TextTable& texts, const std::string& source) {
  // The window is opened hidden, so none of its controls shows before the whole layout exists.
  if (!ui.OpenNumberedWindow(kCopyFileWindow, 201, 130, 340, 236, CopyFileDialogTitle(texts, source),
                             kWindowTitleBar | kWindowCentreOwner | kWindowHidden, 0)) {
    return false;
  }
  const FileVersionTexts& t = texts.fileVersion;
  // The current-file frame spans 5 to 90, the question sits at 100, and the new-file frame starts
  // at 120.
  const bool built = AddFileFrame(ui, t,
                                  {kOldFileFrame, 45, 46, 47, kCurrentVersionText, kCurrentLanguageText,
                                   kCurrentDescriptionText, 5, t.currentFileFrame}) &&
                     ui.AddLabel(kReplaceQuestionLabel, 10, 100, 320, 15, t.replaceQuestion, 0) &&
                     AddFileFrame(ui, t,
                                  {kNewFileFrame, 53, 54, 55, kNewVersionText, kNewLanguageText, kNewDescriptionText,
                                   120, t.newFileFrame}) &&
                     ui.AddButton(kReplaceYesButton, 100, 210, 60, 20, texts.buttons.yes) &&
                     ui.AddButton(kReplaceNoButton, 180, 210, 60, 20, texts.buttons.no);
  if (!built) {
    // Any failed control discards the whole window, so the caller asks nothing and gets false.
    ui.CloseNumberedWindow(kCopyFileWindow);
    return false;
  }
  // A font that cannot be loaded is not a build failure; the label keeps its default font.
  if (ui.LoadFont(kQuestionFont, "Arial", 8, true)) ui.SetControlFont(kReplaceQuestionLabel, kQuestionFont);
  return true;
}

void ShowFileLines(WindowServices& ui, const FileVersionTexts& t, const std::string& path, int version, int language,
                   int description) {
  const VersionFields fields = ReadFileVersion(path);
  // Empty language or description texts show the table's notAvailable text instead.
  auto orMissing = [&](const std::string& text) { return text.empty() ? t.notAvailable : text; };
  // Without a version the creation time tells the two files apart.
  ui.SetControlText(version, fields.version.empty() ? FileCreationTimeText(path) : fields.version);
  ui.SetControlText(language, orMissing(fields.language));
  ui.SetControlText(description, orMissing(fields.description));
}

}  // namespace

// The leading blank and the two blanks before the quoted name are part of the title.
std::string CopyFileDialogTitle(const TextTable& texts, const std::string& source) {
  return " " + texts.fileVersion.windowTitle + "  '" + FileNamePart(source) + "'";
}

bool CopyFileDialog::AskReplaceFile(const std::string& source, const std::string& target) {
  if (!BuildDialog(ui_, texts_, source)) return false;
  ui_.ShowNumberedWindow(kCopyFileWindow, false);
  // Window 1 stays disabled until the loop ends, so it takes no input while the question is open.
  ui_.EnableNumberedWindow(kWizardWindow, false);
  const FileVersionTexts& t = texts_.fileVersion;
  // The target is the file already on disk, so it fills the upper, current-file frame; the source
  // fills the lower one.
  ShowFileLines(ui_, t, target, kCurrentVersionText, kCurrentLanguageText, kCurrentDescriptionText);
  ShowFileLines(ui_, t, source, kNewVersionText, kNewLanguageText, kNewDescriptionText);

  // Only the two buttons end the wait; the window has no close box, and a
  // close request (Alt+F4) or the events of other windows are ignored.
  bool result = false;
  for (;;) {
    const int event = ui_.WaitEvent();
    if (event == kEventNone) break;  // the queue failed: answer No rather than hang
    if (event != kEventControl) continue;
    if (ui_.EventControl() == kReplaceYesButton) {
      // The copy's outcome does not change the answer; any failure goes to *report_.
      CopyFileWithLogin(source, target, login_, *report_);
      result = true;
      break;
    }
    if (ui_.EventControl() == kReplaceNoButton) break;
  }
  // This runs on every exit path, including a failed queue.
  ui_.EnableNumberedWindow(kWizardWindow, true);
  ui_.CloseNumberedWindow(kCopyFileWindow);
  LogStep("question replace " + target + "; answer: " + (result ? "Yes" : "No"));
  return result;
}

void CopyFileDialog::ShowCopyError() {
  ui_.ShowMessage(texts_.requester.copyErrorTitle, texts_.requester.copyErrorMessage, kMessageErrorIcon);
}

}  // namespace qv

