/*
 * Rewrites setup.ini's bytes for each command-line override by editing the raw byte vector instead
 * of writing the parsed lines back, so comments, spacing and line ends elsewhere stay as they
 * were. ParseSetupOverride splits the option text; ApplySetupOverrides then applies the overrides
 * one at a time, parsing the bytes afresh before each. ApplyOne finds the byte range to replace,
 * or an empty range at the insertion point, from the parsed lines' offsets into the file.
 */
#include "setup_overrides.h"

#include "package/extraction_rules.h"

namespace qv::build {
namespace {

bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Where the line holding byte `at` begins and ends (before its CR or LF).
size_t LineStart(const std::vector<uint8_t>& bytes, size_t at, size_t first) {
  while (at > first && !IsLineEnd(bytes[at - 1])) --at;
  return at;
}
size_t LineEnd(const std::vector<uint8_t>& bytes, size_t at) {
  while (at < bytes.size() && !IsLineEnd(bytes[at])) ++at;
  return at;
}

// Replaces bytes [from, to) with `insert`. For an existing key the range runs from its name to
// just before its line end, so the indentation before the name and the line break survive, while
// everything after the name on that line becomes " = " and the new value.
bool ApplyOne(const IniFileLines& doc, const SetupOverride& set, std::vector<uint8_t>* out, std::string* error) {
  std::string group = set.group, key = set.key, value = set.value;
  // In a Windows-1252 file all three parts are converted first; a value with a character that code
  // page lacks fails the whole override.
  if (!doc.utf8() && (!Utf8ToWindows1252(set.group, &group) || !Utf8ToWindows1252(set.key, &key) ||
                      !Utf8ToWindows1252(set.value, &value))) {
    *error = "--set " + set.group + "." + set.key + ": setup.ini is a Windows-1252 file, which cannot hold \"" +
             set.value + "\"; save setup.ini as UTF-8 with byte-order mark";
    return false;
  }
  std::vector<uint8_t> bytes = doc.bytes();
  // Lines never begin inside the byte-order mark, so LineStart stops at this offset.
  const size_t first = doc.utf8() ? kUtf8MarkSize : 0;
  const std::vector<IniLine>& lines = doc.lines();
  const ptrdiff_t at = doc.FindKey(set.group.c_str(), set.key.c_str());
  std::string insert;
  size_t from = bytes.size(), to = bytes.size();
  if (at >= 0) {
    const IniLine& line = lines[static_cast<size_t>(at)];
    from = doc.FileOffsetOf(line.name);
    to = LineEnd(bytes, from);
    insert = std::string(line.name) + " = " + value;
  } else {
    ptrdiff_t groupAt = -1;
    for (size_t i = 0; i < lines.size() && groupAt < 0; ++i) {
      if (lines[i].kind == IniLineKind::Group && IniNamesEqual(lines[i].name, group.c_str())) {
        groupAt = static_cast<ptrdiff_t>(i);
      }
    }
    insert = key + " = " + value + "\r\n";
    if (groupAt < 0) insert = "[" + group + "]\r\n" + insert;
    // The insertion point is the line of the next group header after the matched group, which
    // makes the new key the last line of its group; with no such group, or when the matched group
    // is last, it is the end of the file. Example: in a file with [Info] then [Task], "Version =
    // 2" goes in directly before the "[Task]" line.
    size_t next = groupAt < 0 ? lines.size() : static_cast<size_t>(groupAt) + 1;
    while (next < lines.size() && lines[next].kind != IniLineKind::Group) ++next;
    if (next < lines.size()) {
      from = to = LineStart(bytes, doc.FileOffsetOf(lines[next].name), first);
    } else if (bytes.size() > first && !IsLineEnd(bytes.back())) {
      insert = "\r\n" + insert;
    }
  }
  bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.begin() + static_cast<ptrdiff_t>(to));
  bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(from), insert.begin(), insert.end());
  *out = std::move(bytes);
  return true;
}

}  // namespace

// Splits at the first '.' and the first '=', and requires the point before '=' with at least one
// byte on each side of it. "Info.Version=2.1" gives group "Info", key "Version", value "2.1";
// "A.b.c=1" gives key "b.c"; an empty value, as in "Info.Version=", is accepted.
bool ParseSetupOverride(const std::string& text, SetupOverride* result, std::string* error) {
  const size_t equals = text.find('=');
  const size_t point = text.find('.');
  if (equals == std::string::npos || point == std::string::npos || point > equals || point == 0 ||
      point + 1 == equals) {
    *error = "--set takes Group.Key=Value, e.g. --set Info.Version=2.1";
    return false;
  }
  result->group = text.substr(0, point);
  result->key = text.substr(point + 1, equals - point - 1);
  result->value = text.substr(equals + 1);
  // Line breaks are refused in every part; [ ] = ; only in the group and the key.
  for (const std::string* part : {&result->group, &result->key, &result->value}) {
    if (part->find_first_of("\r\n") != std::string::npos ||
        (part != &result->value && part->find_first_of("[]=;") != std::string::npos)) {
      *error = "--set " + text + ": a line break, or [ ] = ; in the group or key, cannot stand in setup.ini";
      return false;
    }
  }
  return true;
}

bool ApplySetupOverrides(const IniFileLines& setupIni, const std::vector<SetupOverride>& overrides,
                         std::vector<uint8_t>* bytes, std::string* error) {
  *bytes = setupIni.bytes();
  // Each override sees a fresh parse of the bytes so far, so two overrides that add keys to the
  // same missing group give one "[Group]" line followed by both keys. The copy lets ApplyOne
  // overwrite *bytes while `current` keeps its own bytes. After a failure *bytes holds the result
  // of the overrides before it.
  for (const SetupOverride& set : overrides) {
    const IniFileLines current{std::vector<uint8_t>(*bytes)};
    if (!ApplyOne(current, set, bytes, error)) return false;
  }
  return true;
}

}  // namespace qv::build
