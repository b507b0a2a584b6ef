/*
 * Portable helpers for the replace check: splitting and joining the "|"-separated version text,
 * building a translation key and formatting a creation time.
 */
#include "package/replace_check.h"

#include <cstdio>

namespace qv {

VersionFields SplitVersionText(const std::string& text) {
  VersionFields fields;
  const size_t first = text.find('|');
  if (first == std::string::npos) {
    fields.version = text;
    return fields;
  }
  fields.version = text.substr(0, first);
  const size_t second = text.find('|', first + 1);
  if (second == std::string::npos) {
    fields.description = text.substr(first + 1);
    return fields;
  }
  // E.g. "1.0|Tool|English" gives "1.0", "Tool" and "English"; any later "|" stays inside the
  // language field.
  fields.description = text.substr(first + 1, second - first - 1);
  fields.language = text.substr(second + 1);
  return fields;
}

std::string JoinVersionText(const VersionFields& fields) {
  // Both separators are always written, so all-empty fields give "||".
  return fields.version + "|" + fields.description + "|" + fields.language;
}

std::string TranslationKey(uint16_t language, uint16_t codePage) {
  // Eight hex digits plus the terminating zero.
  char key[9];
  std::snprintf(key, sizeof key, "%04X%04X", static_cast<unsigned>(language), static_cast<unsigned>(codePage));
  return key;
}

std::string FormatCreationTime(int year, int month, int day, int hour, int minute) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d  %02d:%02d", year, month, day, hour, minute);
  return text;
}

}  // namespace qv
