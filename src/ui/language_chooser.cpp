/*
 * Picks the language file at start-up. ChooseLanguage first lets ChooseLanguageWithoutAsking
 * decide from the list and the user's language ID. Only when that does not settle on a file does
 * it parse the list, show the entries in the chooser window and map the chosen position back to a
 * file name. The chooser's own texts are fixed because no language table is loaded yet.
 */
#include "ui/language_chooser.h"

#include "setup/language_list.h"
#include "ui/window_services.h"

namespace qv {

namespace {
// The chooser's fixed texts: it opens before any language is known.
const char kChooserTitle[] = " Quorvel";
const char kOkText[] = "OK";
}  // namespace

int AskLanguagePosition(WindowServices& ui, const std::vector<std::string>& items) {
  if (!ui.OpenNumberedWindow(kLanguageChooserWindow, 0, 0, 140, 55, kChooserTitle,
                             kWindowTitleBar | kWindowCentreScreen | kWindowHidden, 0)) {
    return -1;
  }
  if (!ui.AddDropDownList(kLanguageList, 5, 5, 130, 200) ||
      !ui.AddButton(kLanguageOkButton, 40, 32, 60, 18, kOkText)) {
    ui.CloseNumberedWindow(kLanguageChooserWindow);
    return -1;
  }
  for (const std::string& item : items) ui.AddControlItem(kLanguageList, -1, item);
  // The first item is preselected, so pressing OK straight away picks the first entry.
  ui.SetControlState(kLanguageList, 0);
  ui.ShowNumberedWindow(kLanguageChooserWindow, false);

  int chosen = -1;
  for (;;) {
    const int event = ui.WaitEvent();
    if (event == kEventNone) break;  // no window left to wait on
    // Events of other windows, including their close requests, do not end the wait.
    if (ui.EventWindow() != kLanguageChooserWindow) continue;
    if (event == kEventCloseRequest) break;
    if (event != kEventControl || ui.EventControl() != kLanguageOkButton) continue;
    const int64_t position = ui.GetControlState(kLanguageList);
    // OK without a valid selection keeps waiting.
    if (position >= 0 && position < static_cast<int64_t>(items.size())) {
      chosen = static_cast<int>(position);
      break;
    }
  }
  ui.CloseNumberedWindow(kLanguageChooserWindow);
  return chosen;
}

std::string ChooseLanguage(WindowServices& ui, const std::string& languageList, uint16_t userLanguageId) {
  LanguageChoice choice = ChooseLanguageWithoutAsking(languageList, userLanguageId);
  if (choice.decision == LanguageDecision::Chosen) return choice.fileName;

  const std::vector<LanguageEntry> entries = ParseLanguageList(languageList);
  const int position = AskLanguagePosition(ui, LanguageChooserItems(entries));
  std::string fileName;
  // Positions above INT8_MAX do not fit the int8_t parameter and are never looked up, which leaves
  // the file name empty.
  if (position >= 0 && position <= INT8_MAX) {
    LanguageAtChooserPosition(entries, static_cast<int8_t>(position), &fileName);
  }
  return fileName;
}

}  // namespace qv
