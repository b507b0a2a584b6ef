/*
 * Turns the Settings.Language text into entries and picks one file name from it.
 * ChooseLanguageWithoutAsking decides alone when it can; the two chooser helpers index the same
 * entry vector, so chooser position n maps to entry n.
 */
#include "setup/language_list.h"

#include "base/decimal_text.h"

#include <algorithm>
#include <limits>

namespace qv {

size_t CountLanguageEntries(const std::string& list) {
  return static_cast<size_t>(std::count(list.begin(), list.end(), '|'));
}

std::vector<LanguageEntry> ParseLanguageList(const std::string& list) {
  std::vector<LanguageEntry> entries;
  size_t start = 0;
  // Each "|" closes one entry; text after the last "|" is never read.
  for (size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', start)) {
    const std::string entry = list.substr(start, bar - start);
    start = bar + 1;
    LanguageEntry parsed;
    const size_t hash = entry.find('#');
    parsed.fileName = entry.substr(0, hash);
    if (hash != std::string::npos) {
      const size_t next = entry.find('#', hash + 1);
      // Only the text between the first and second "#" is the number, so "a.lng#9#x|" gives 9.
      parsed.number =
          ParseLanguageNumber(entry.substr(hash + 1, next == std::string::npos ? std::string::npos : next - hash - 1));
    }
    entries.push_back(std::move(parsed));
  }
  return entries;
}

LanguageChoice ChooseLanguageWithoutAsking(const std::string& list, uint16_t userLanguageId) {
  LanguageChoice choice;
  if (CountLanguageEntries(list) <= 1) {
    // A single language: no need to know the user's language.
    std::string name = list.substr(0, list.find('#'));
    choice.fileName = name.substr(0, name.find('|'));
    return choice;
  }
  // Example: an id of 0x0409 keeps 9 and selects an entry ending "#9"; entries without "#" carry
  // 0.
  const int64_t primary = userLanguageId & 0x1FF;
  std::string match;
  for (const LanguageEntry& entry : ParseLanguageList(list)) {
    if (entry.number == primary) match = entry.fileName;  // the last match wins
  }
  // A match whose file name is empty counts as no match and leads to the chooser.
  if (!match.empty()) {
    choice.fileName = std::move(match);
    return choice;
  }
  choice.decision = LanguageDecision::AskUser;
  return choice;
}

std::vector<std::string> LanguageChooserItems(const std::vector<LanguageEntry>& entries) {
  std::vector<std::string> items;
  const size_t count = std::min(entries.size(), static_cast<size_t>(kMaxChooserEntries));
  items.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = entries[i].fileName;
    // "german.lng" becomes " german".
    items.push_back(" " + name.substr(0, name.find('.')));
  }
  return items;
}

bool LanguageAtChooserPosition(const std::vector<LanguageEntry>& entries, int8_t position, std::string* fileName) {
  if (position < 0) return false;
  const size_t index = static_cast<size_t>(position);
  if (index >= entries.size() || index >= static_cast<size_t>(kMaxChooserEntries)) return false;
  if (fileName != nullptr) *fileName = entries[index].fileName;
  return true;
}

}  // namespace qv
