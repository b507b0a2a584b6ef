/*
 * Reads setup.ini into one SetupConfig by walking a table built from setup_keys.def. Each row
 * carries its group, key, value type, default text and a member pointer; ReadKey picks the reading
 * from the type and writes through the one pointer set in the row. Rows are read in table order,
 * which the task-line row depends on, since it loops up to a count stored by an earlier row.
 */
#include "setup/setup_config.h"

#include "base/decimal_text.h"
#include "base/ini_document.h"
#include "base/low_bits.h"
#include "platform/file.h"
#include "setup/setup_keys.h"

namespace qv {

// Only spaces and tabs count as blanks: "  abc\t" gives "abc", and a text of blanks only gives the
// empty text.
std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

namespace {

// Where a key's value goes: exactly one member is set, by the overload of
// FieldOf that the member's type picks.
struct ConfigField {
  std::string SetupConfig::*text = nullptr;
  std::optional<std::string> SetupConfig::*optionalText = nullptr;
  uint8_t SetupConfig::*flag = nullptr;
  int32_t SetupConfig::*integer = nullptr;
  int16_t SetupConfig::*number = nullptr;
  std::vector<std::string> SetupConfig::*lines = nullptr;
};

// Each overload fills the slot matching the member's type, so a .def row naming a member of a type
// with no overload does not compile.
constexpr ConfigField FieldOf(std::string SetupConfig::*m) { return {m, nullptr, nullptr, nullptr, nullptr, nullptr}; }
constexpr ConfigField FieldOf(std::optional<std::string> SetupConfig::*m) {
  return {nullptr, m, nullptr, nullptr, nullptr, nullptr};
}
constexpr ConfigField FieldOf(uint8_t SetupConfig::*m) { return {nullptr, nullptr, m, nullptr, nullptr, nullptr}; }
constexpr ConfigField FieldOf(int32_t SetupConfig::*m) { return {nullptr, nullptr, nullptr, m, nullptr, nullptr}; }
constexpr ConfigField FieldOf(int16_t SetupConfig::*m) { return {nullptr, nullptr, nullptr, nullptr, m, nullptr}; }
constexpr ConfigField FieldOf(std::vector<std::string> SetupConfig::*m) {
  return {nullptr, nullptr, nullptr, nullptr, nullptr, m};
}

// What the reading needs of a row of the reference table (its descriptions
// stay out of the installer).
struct KeyReading {
  const char* group;
  const char* key;
  SetupValueType type;
  const char* defaultValue;
  ConfigField field;
};

constexpr KeyReading kKeyReadings[] = {
#define QV_SETUP_KEY(group, key, type, field, defaultValue, defaultFrom, effect) \
  {group, key, SetupValueType::type, defaultValue, FieldOf(&SetupConfig::field)},
#include "setup/setup_keys.def"
#undef QV_SETUP_KEY
};

void ReadKey(const IniDocument& ini, const KeyReading& k, SetupConfig& c) {
  const ConfigField& f = k.field;
  switch (k.type) {
    case SetupValueType::kText:
    case SetupValueType::kTrimmedText:
    case SetupValueType::kList:
      // An optional member stays empty when the key is absent, so its default can later come from
      // another value; the table default is not used.
      if (f.optionalText != nullptr) {
        if (ini.FindValue(k.group, k.key) != nullptr) c.*f.optionalText = ini.ReadString(k.group, k.key);
      } else {
        c.*f.text = ini.ReadString(k.group, k.key, k.defaultValue);
        if (k.type == SetupValueType::kTrimmedText) c.*f.text = TrimBlanks(c.*f.text);
      }
      break;
    case SetupValueType::kFlag8:
      // Table defaults are decimal text and are parsed first; LowByte keeps 8 bits, so 257 reads
      // as 1.
      c.*f.flag = LowByte(ini.ReadInteger(k.group, k.key, ParseDecimalPrefix(k.defaultValue)));
      break;
    case SetupValueType::kInteger32:
      c.*f.integer = ini.ReadInteger(k.group, k.key, ParseDecimalPrefix(k.defaultValue));
      break;
    case SetupValueType::kNumber16:
      // The low 16 bits are stored signed: 70000 reads as 4464.
      c.*f.number = LowWord(ini.ReadInteger(k.group, k.key, ParseDecimalPrefix(k.defaultValue)));
      break;
    // Reads Task1 up to TaskN, with N the already stored UserTask.Number; a count of 0 or less
    // reads nothing, and the row's own key name is not used.
    case SetupValueType::kTaskLines:
      // Task1 .. Task<Number>; the Number row comes first in the table.
      for (int i = 1; i <= c.userTaskNumber; ++i) {
        (c.*f.lines).push_back(ini.ReadString(k.group, ("Task" + std::to_string(i)).c_str()));
      }
      break;
  }
}

}  // namespace

SetupConfig ParseSetupConfig(std::string_view setupIniText) {
  const IniDocument ini(setupIniText);
  SetupConfig config;
  for (const KeyReading& k : kKeyReadings) ReadKey(ini, k, config);
  return config;
}

SetupConfig ReadSetupConfig(const std::string& path) {
  std::string text;
  // A file that cannot be read whole reads as what was read of it.
  if (!path.empty()) (void)ReadWholeFile(path, text);
  return ParseSetupConfig(text);
}

}  // namespace qv
