#pragma once
// The choice of the language file at start-up: straight from the list when it
// names one file or one entry matches the user's language, otherwise by asking
// the user in the chooser window (window 3).
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class WindowServices;

constexpr int kLanguageChooserWindow = 3;
constexpr int kLanguageList = 42;      // drop-down list, one item per entry
constexpr int kLanguageOkButton = 43;

// The language file name (relative to the setup folder), or the empty text
// when none was chosen. `userLanguageId` is GetUserDefaultLangID().
std::string ChooseLanguage(WindowServices& ui, const std::string& languageList, uint16_t userLanguageId);

// The chooser itself: opens window 3 with `items`, preselects the first and
// waits until OK is pressed with an item selected (returns its position) or
// window 3 is asked to close (returns -1). -1 also when the window cannot be
// opened.
int AskLanguagePosition(WindowServices& ui, const std::vector<std::string>& items);

}  // namespace qv
