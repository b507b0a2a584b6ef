/*
 * Expands the same setup_keys.def table into full rows, with the default's source and the effect,
 * for looking keys up by name and describing their types. FindSetupKey scans every row in order
 * and returns the first one whose group matches and whose key matches, where the task-line row
 * accepts any numbered Task key.
 */
#include "setup/setup_keys.h"

#include <string>

#include "base/ini_parse.h"

namespace qv {

const SetupKey kSetupKeys[] = {
#define QV_SETUP_KEY(group, key, type, field, defaultValue, defaultFrom, effect) \
  {group, key, SetupValueType::type, defaultValue, defaultFrom, effect},
#include "setup/setup_keys.def"
#undef QV_SETUP_KEY
};
// Counted from the array, so new .def rows need no other change.
const size_t kSetupKeyCount = sizeof kSetupKeys / sizeof kSetupKeys[0];

namespace {

// Names compare as the preference files compare them.
bool NamesEqual(std::string_view a, const char* b) { return IniNamesEqual(std::string(a).c_str(), b); }

// "Task" and one or more decimal digits, the first not 0.
bool IsTaskLineKey(std::string_view key) {
  constexpr std::string_view kPrefix = "Task";
  if (key.size() <= kPrefix.size() || !NamesEqual(key.substr(0, kPrefix.size()), "Task")) return false;
  const std::string_view digits = key.substr(kPrefix.size());
  // Example: "Task12" is accepted, while "Task0", "Task07" and "Task" alone are not.
  if (digits[0] == '0') return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const SetupKey* FindSetupKey(std::string_view group, std::string_view key) {
  for (size_t i = 0; i < kSetupKeyCount; ++i) {
    const SetupKey& row = kSetupKeys[i];
    if (!NamesEqual(group, row.group)) continue;
    if (row.type == SetupValueType::kTaskLines ? IsTaskLineKey(key) : NamesEqual(key, row.key)) return &row;
  }
  return nullptr;
}

const char* SetupValueTypeName(SetupValueType type) {
  switch (type) {
    case SetupValueType::kText: return "text";
    case SetupValueType::kTrimmedText: return "text, blanks removed at both ends";
    case SetupValueType::kFlag8: return "8-bit flag";
    case SetupValueType::kInteger32: return "32-bit integer";
    case SetupValueType::kNumber16: return "16-bit signed number";
    case SetupValueType::kList: return "list text";
    case SetupValueType::kTaskLines: return "user-task lines";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

}  // namespace qv
