// The language list of setup.ini in any shape: the first two bytes are the
// user's language identifier, the rest is the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/language_list.h"

namespace {

// Aborting on a broken rule makes the fuzzer keep the input that broke it.
void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Byte 0 is the low byte and byte 1 the high byte, so the bytes 0x09 0x04 give the identifier
  // 0x0409.
  const uint16_t userLanguage = static_cast<uint16_t>(data[0] | (data[1] << 8));
  const std::string list(reinterpret_cast<const char*>(data + 2), size - 2);

  const auto entries = qv::ParseLanguageList(list);
  Check(entries.size() == qv::CountLanguageEntries(list));

  const qv::LanguageChoice choice = qv::ChooseLanguageWithoutAsking(list, userLanguage);
  Check(choice.fileName.size() <= list.size());
  Check(choice.fileName.find('|') == std::string::npos);
  Check(choice.fileName.find('#') == std::string::npos);
  // Asking the user is allowed only with two or more entries, and then no file is chosen.
  if (choice.decision == qv::LanguageDecision::AskUser) {
    Check(entries.size() >= 2 && choice.fileName.empty());
  } else if (entries.size() >= 2) {
    bool named = false;
    // Only the low nine bits of the identifier are compared with an entry's number: 0x0409 & 0x1FF
    // gives 0x009.
    for (const auto& entry : entries) named = named || (entry.fileName == choice.fileName && entry.number == (userLanguage & 0x1FF));
    Check(named);
  }

  const auto items = qv::LanguageChooserItems(entries);
  Check(items.size() <= static_cast<size_t>(qv::kMaxChooserEntries) && items.size() <= entries.size());
  // Every value a signed byte can hold is tried, so negative positions and positions past the last
  // chooser item must find nothing, and a found position names the entry at the same index.
  for (int position = -128; position <= 127; ++position) {
    std::string name;
    const bool found = qv::LanguageAtChooserPosition(entries, static_cast<int8_t>(position), &name);
    Check(found == (position >= 0 && static_cast<size_t>(position) < items.size()));
    if (found) Check(name == entries[static_cast<size_t>(position)].fileName);
  }
  return 0;
}
