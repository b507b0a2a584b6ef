#pragma once
// The language list of setup.ini (Settings.Language) and the rules that turn
// it into one language file name. The list is a sequence of entries, each
// ending with "|": a file name, "#", and the decimal primary language number
// of Windows it serves, e.g. "german.lng#7|english.lng#9|". A part after the
// last "|" is not an entry.
//
// The chooser window itself lives in ui/language_chooser*; this file holds
// everything about the choice that needs no window.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct LanguageEntry {
  std::string fileName;  // up to the entry's first "#"
  int64_t number = 0;    // after the "#" up to the next "#"; 0 without a number
};

// The chooser holds its selected position as a signed 8-bit number, so it
// offers at most this many entries.
constexpr int kMaxChooserEntries = 127;

// Number of "|" characters, i.e. entries.
size_t CountLanguageEntries(const std::string& list);
// The entries in list order.
std::vector<LanguageEntry> ParseLanguageList(const std::string& list);

enum class LanguageDecision {
  Chosen,   // `fileName` is the answer (possibly empty); no window opens
  AskUser,  // several entries and no match: open the chooser
};
struct LanguageChoice {
  LanguageDecision decision = LanguageDecision::Chosen;
  std::string fileName;
};
// Steps 1 and 2 of the choice: a list with at most one "|" gives its text up to
// the first "#", cut again at the first "|"; otherwise the entry whose number
// equals the low nine bits of `userLanguageId` (GetUserDefaultLangID), the last
// one when several match; otherwise the user must be asked.
LanguageChoice ChooseLanguageWithoutAsking(const std::string& list, uint16_t userLanguageId);

// The chooser's items: a blank and the file name up to its first ".", for at
// most kMaxChooserEntries entries in list order.
std::vector<std::string> LanguageChooserItems(const std::vector<LanguageEntry>& entries);
// The file name for the chooser's selected position; false when the position
// is -1 (nothing selected: the wait goes on) or names no entry.
bool LanguageAtChooserPosition(const std::vector<LanguageEntry>& entries, int8_t position, std::string* fileName);

}  // namespace qv
