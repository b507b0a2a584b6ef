/*
 * Checks a setup folder's setup.ini, and the language files it names, for what the installer would
 * misread or ignore, collecting each problem with its file, line and severity into one shared
 * list. CheckSetupFolder runs SetupIniChecks. Its Run stops early on text that cannot be read at
 * all. Otherwise it checks the encoding, the group and key names against the setup key table, the
 * value types, the files the values name and the user task lines, and then hands the view to the
 * author-trap checks. Suggestions for misspelt names come from NameDistance. FormatCheckProblem
 * and ProblemsRefuse turn the list into messages and a verdict, and strict turns every warning
 * into an error.
 */
#include "setup_check.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "author_tables.h"
#include "author_traps.h"
#include "base/decimal_text.h"
#include "base/low_bits.h"
#include "base/text.h"
#include "platform/folders.h"
#include "setup/apply_settings.h"
#include "setup/language_list.h"
#include "setup/setup_keys.h"
#include "setup/text_table.h"
#include "setup/user_task_line.h"

namespace qv::build {
namespace {

constexpr CheckSeverity kError = CheckSeverity::kError;
constexpr CheckSeverity kWarning = CheckSeverity::kWarning;

// A group and key that a checked file may use. Each file gets its own list, built from the setup
// key table or from the text table.
struct KnownName {
  std::string group, key;
};

// One file's problems, in the order found.
class Report {
 public:
  Report(std::string file, std::vector<CheckProblem>* out) : file_(std::move(file)), out_(out) {}
  // Problems go straight into the shared vector, so each file's problems keep the order they were
  // found in, among those of every file checked.
  void Add(int line, CheckSeverity severity, std::string message) {
    out_->push_back(CheckProblem{file_, line, severity, std::move(message)});
  }

 private:
  std::string file_;
  std::vector<CheckProblem>* out_;
};

// Only ASCII letters fold, so NameDistance treats single-byte accented letters as different in
// case.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A name of the file as the terminal shows it (UTF-8).
std::string ShownName(const IniFileLines& doc, const char* text) {
  // A file without the UTF-8 mark holds single-byte text, which is converted so that the message
  // stays valid UTF-8.
  return doc.utf8() ? std::string(text) : Utf8FromSingleByte(text);
}
std::string ShownSingleByte(const std::string& text) { return Utf8FromSingleByte(text); }

// How far a misspelling may be from the name it means.
size_t SuggestionReach(const std::string& name) { return name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3; }

// The known name nearest to group.key: first a key of the same group, then
// the same key in another group, then a near key of a near group.
const KnownName* NearestKey(const std::vector<KnownName>& known, const std::string& group, const std::string& key) {
  const KnownName* best = nullptr;
  size_t bestScore = SIZE_MAX;
  for (const KnownName& name : known) {
    const size_t keyDistance = NameDistance(key, name.key);
    const size_t groupDistance = NameDistance(group, name.group);
    // The group may be one edit past its reach. For example, "Titl" has a reach of 1 and is one
    // edit from "Titel".
    if (keyDistance > SuggestionReach(key) || groupDistance > SuggestionReach(group) + 1) continue;
    // A key of the named group beats any other group's.
    const size_t score = groupDistance * 8 + keyDistance;
    if (score < bestScore) {
      bestScore = score;
      best = &name;
    }
  }
  // The fallback takes the first exact key in any group, whatever the group distance. This matters
  // for keys outside any group: there the group is "", and only groups of at most two letters fall
  // within its reach.
  if (best != nullptr) return best;
  for (const KnownName& name : known) {
    if (NameDistance(key, name.key) == 0) return &name;
  }
  return nullptr;
}

const std::string* NearestGroup(const std::vector<KnownName>& known, const std::string& group) {
  const std::string* best = nullptr;
  // Starting one past the reach admits only groups within it. The strict comparison keeps the
  // first of equally near groups, in table order.
  size_t bestDistance = SuggestionReach(group) + 1;
  for (const KnownName& name : known) {
    const size_t distance = NameDistance(group, name.group);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &name.group;
    }
  }
  return best;
}

bool GroupKnown(const std::vector<KnownName>& known, const char* group) {
  return std::any_of(known.begin(), known.end(),
                     [&](const KnownName& name) { return IniNamesEqual(name.group.c_str(), group); });
}
bool KeyKnown(const std::vector<KnownName>& known, const char* group, const char* key) {
  return std::any_of(known.begin(), known.end(), [&](const KnownName& name) {
    return IniNamesEqual(name.group.c_str(), group) && IniNamesEqual(name.key.c_str(), key);
  });
}

// Files that the installer cannot read as text at all. True when the rest of
// the file is not worth checking.
bool UnreadableText(const IniFileLines& doc, Report& report) {
  const std::vector<uint8_t>& bytes = doc.bytes();
  // A UTF-16 byte-order mark in either byte order leaves the installer with no values, so checking
  // further would only add noise.
  if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    report.Add(0, kError,
               "UTF-16 text (byte-order mark " + std::string(bytes[0] == 0xFF ? "FF FE" : "FE FF") +
                   "): the installer reads single-byte or UTF-8 text and finds no values in it; save it as UTF-8 "
                   "with byte-order mark (or as Windows-1252)");
    return true;
  }
  const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  if (zero != bytes.end()) {
    // Line number of the first zero byte: one plus the newlines before it.
    int line = 1;
    for (auto it = bytes.begin(); it != zero; ++it) line += *it == '\n';
    report.Add(line, kError,
               "holds a zero byte (UTF-16 text without byte-order mark?): the installer stops reading there; save "
               "it as UTF-8 with byte-order mark (or as Windows-1252)");
    return true;
  }
  return false;
}

// Length of the UTF-8 sequence at `p` (2 to 4), or 0 when there is none.
size_t Utf8SequenceAt(const uint8_t* p, const uint8_t* end) {
  // The lead byte gives the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. A
  // continuation byte or a byte above F7 gives 0.
  size_t length = (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : (*p & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut short by the end of the file counts as none.
  if (length == 0 || static_cast<size_t>(end - p) < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

// A file without the mark is read byte by byte as Windows-1252. When its
// bytes above 7F are all well-formed UTF-8, it was meant as UTF-8, and every
// accented letter would come out as two wrong ones.
void Utf8WithoutMark(const IniFileLines& doc, Report& report) {
  if (doc.utf8()) return;
  const std::vector<uint8_t>& bytes = doc.bytes();
  const uint8_t* end = bytes.data() + bytes.size();
  const uint8_t* first = nullptr;
  size_t firstLength = 0;
  for (const uint8_t* p = bytes.data(); p < end; ++p) {
    if (*p < 0x80) continue;
    const size_t length = Utf8SequenceAt(p, end);
    // A single byte above 7F that starts no valid sequence shows that the file is single-byte
    // text, and then nothing is reported.
    if (length == 0) return;  // single-byte text
    if (first == nullptr) {
      first = p;
      firstLength = length;
    }
    // Steps over the continuation bytes; the loop's increment moves past the last of them.
    p += length - 1;
  }
  // Pure ASCII reads the same either way, so there is nothing to report.
  if (first == nullptr) return;
  int line = 1;
  for (const uint8_t* p = bytes.data(); p < first; ++p) line += *p == '\n';
  const std::string meant(first, first + firstLength);
  // For example, "é" stored as C3 A9 is shown as the misreading "Ã©".
  const std::string misread = Utf8FromSingleByte(meant);
  report.Add(line, kError,
             "UTF-8 text without byte-order mark: the installer reads it as Windows-1252, so \"" + meant +
                 "\" becomes \"" + misread + "\"; save it as UTF-8 with byte-order mark (or as Windows-1252)");
}

// The group each line stands in (nullptr before the first group line).
std::vector<const char*> GroupsOfLines(const IniFileLines& doc) {
  // The pointers are the doc's own group names and stay valid only while the doc lives. A group
  // line maps to its own name.
  std::vector<const char*> groups;
  const char* group = nullptr;
  for (const IniLine& line : doc.lines()) {
    if (line.kind == IniLineKind::Group) group = line.name;
    groups.push_back(group);
  }
  return groups;
}

// In a UTF-8 file, a value with a character above U+00FF (or a broken
// sequence) reads as the empty text.
void EmptiedValues(const IniFileLines& doc, Report& report) {
  if (!doc.utf8()) return;
  const std::vector<const char*> groups = GroupsOfLines(doc);
  for (size_t i = 0; i < doc.lines().size(); ++i) {
    const IniLine& line = doc.lines()[i];
    // A value that is blank or missing legitimately reads as empty, so only values with written
    // text are reported.
    const bool written = !TrimLeading(line.value, kBlanks).empty();
    // The value is decoded as UTF-8, as the installer reads it. Only a value that comes out empty
    // despite written text is reported.
    if (line.kind != IniLineKind::Key || !written || !IniValueText(line.value, true).empty()) {
      continue;
    }
    report.Add(doc.LineNumber(i), kError,
               std::string(groups[i] ? groups[i] : "") + "." + line.name +
                   ": the value holds a character above U+00FF (or a broken UTF-8 sequence), and the installer "
                   "then reads the whole value as empty; use only characters of Latin-1");
  }
}

// Unknown, misplaced and repeated groups and keys.
void CheckNames(const IniFileLines& doc, const std::vector<KnownName>& known,
                bool (*findsKey)(const char* group, const char* key), Report& report) {
  const std::vector<const char*> groups = GroupsOfLines(doc);
  std::vector<size_t> groupLines;
  for (size_t i = 0; i < doc.lines().size(); ++i) {
    const IniLine& line = doc.lines()[i];
    const int number = doc.LineNumber(i);
    if (line.kind == IniLineKind::Group) {
      // Each repeated group is compared with every earlier group line, and it names the first one
      // with the same name.
      for (size_t earlier : groupLines) {
        if (IniNamesEqual(doc.lines()[earlier].name, line.name)) {
          report.Add(number, kWarning,
                     "[" + ShownName(doc, line.name) +
                         "] again: the installer reads only the keys of the first one (line " +
                         std::to_string(doc.LineNumber(earlier)) + "); merge the two");
          break;
        }
      }
      groupLines.push_back(i);
      // A known group is not reported as unknown, even when it is repeated.
      if (GroupKnown(known, line.name)) continue;
      const std::string* near = NearestGroup(known, line.name);
      report.Add(
          number, kWarning,
          "[" + ShownName(doc, line.name) + "]: unknown group" + (near ? "; did you mean [" + *near + "]?" : ""));
      continue;
    }
    if (line.kind != IniLineKind::Key) continue;
    const char* group = groups[i];
    const std::string shownKey = ShownName(doc, line.name);
    // A key before the first group line is never read. Its suggestion relies on NearestKey's
    // exact-key fallback.
    if (group == nullptr) {
      const KnownName* near = NearestKey(known, "", line.name);
      report.Add(number, kWarning,
                 shownKey + ": outside any group, the installer never reads it" +
                     (near ? "; did you mean " + near->group + "." + near->key + " under [" + near->group + "]?" : ""));
      continue;
    }
    const std::string name = ShownName(doc, group) + "." + shownKey;
    // For setup.ini, findsKey uses the key table, so every numbered TaskN line is found, while the
    // known list holds only "Task1" for suggestions. Language files pass null and are checked
    // against the list.
    if (findsKey ? findsKey(group, line.name) : KeyKnown(known, group, line.name)) {
      // Looks back only to the nearest group line, so duplicates are found within one group block.
      // A key in a repeated group is not compared with the earlier block.
      for (size_t j = i; j-- > 0 && doc.lines()[j].kind != IniLineKind::Group;) {
        const IniLine& earlier = doc.lines()[j];
        if (earlier.kind == IniLineKind::Key && IniNamesEqual(earlier.name, line.name)) {
          report.Add(number, kWarning,
                     name + " again: the installer reads only the first one (line " +
                         std::to_string(doc.LineNumber(j)) + "); remove one");
          break;
        }
      }
      continue;
    }
    // An unknown key gets no duplicate check, only a suggestion.
    const KnownName* near = NearestKey(known, group, line.name);
    report.Add(number, kWarning,
               name + ": unknown key" + (near ? "; did you mean " + near->group + "." + near->key + "?" : ""));
  }
}

// Setup.ini helpers.
class SetupIniChecks {
 public:
  // The config is computed once from the same bytes at construction. The view and its setup.ini
  // must outlive this object.
  SetupIniChecks(const SetupFolderView& view, std::vector<CheckProblem>* out)
      : view_(view), doc_(*view.setupIni), config_(SetupConfigOf(doc_)), report_("setup.ini", out), out_(out) {}

  void Run() {
    // When the text cannot be read, the one consequence that matters most is reported and nothing
    // else is checked.
    if (UnreadableText(doc_, report_)) {
      // Its values never reach the installer: say what that means.
      report_.Add(0, kError,
                  "Settings.DefaultDir cannot be read, and the installer would unpack into the root of "
                  "Program Files");
      return;
    }
    Utf8WithoutMark(doc_, report_);
    EmptiedValues(doc_, report_);
    std::vector<KnownName> known;
    for (size_t i = 0; i < kSetupKeyCount; ++i) {
      // "Task1" stands for the numbered task lines in suggestions.
      const bool taskLines = kSetupKeys[i].type == SetupValueType::kTaskLines;
      // Every task-lines key is listed as "Task1", so a misspelt "Tsak3" is pointed to Task1
      // rather than to each number.
      known.push_back({kSetupKeys[i].group, taskLines ? "Task1" : kSetupKeys[i].key});
    }
    CheckNames(
        doc_, known, [](const char* group, const char* key) { return FindSetupKey(group, key) != nullptr; }, report_);
    // Only keys present in the file are checked. Missing ones are handled, where that matters, by
    // the checks below.
    for (size_t i = 0; i < kSetupKeyCount; ++i) CheckType(kSetupKeys[i]);
    ProgramFolder();
    ProgramTitle();
    Downgrades();
    DoubledBackslashes();
    NamedSetupFiles();
    NamedProgramFiles();
    UserTasks();
    // The author-trap and tool-name checks receive the whole view and add to the same vector after
    // setup.ini's own problems.
    CheckAuthorTraps(view_, out_);
    CheckToolNameTexts(view_, out_);
  }

 private:
  int LineOf(const char* group, const char* key) const {
    const ptrdiff_t at = doc_.FindKey(group, key);
    return at < 0 ? 0 : doc_.LineNumber(static_cast<size_t>(at));
  }

  void CheckType(const SetupKey& key) {
    const bool flag = key.type == SetupValueType::kFlag8;
    // Only numeric types are checked: 8-bit flags, 32-bit integers and 16-bit numbers.
    if (!flag && key.type != SetupValueType::kInteger32 && key.type != SetupValueType::kNumber16) return;
    const ptrdiff_t at = doc_.FindKey(key.group, key.key);
    if (at < 0) return;
    const std::string name = std::string(key.group) + "." + key.key;
    const int line = doc_.LineNumber(static_cast<size_t>(at));
    const std::string raw(TrimTrailing(TrimLeading(doc_.lines()[static_cast<size_t>(at)].value, kBlanks), kBlanks));
    size_t digitsAt = 0;
    // An optional leading sign is skipped before the digits are counted.
    if (!raw.empty() && (raw[0] == '+' || raw[0] == '-')) digitsAt = 1;
    size_t end = digitsAt;
    while (end < raw.size() && raw[end] >= '0' && raw[end] <= '9') ++end;
    // There is no digit at all ("", "-", "yes"), which the installer reads as 0.
    if (end == digitsAt) {
      report_.Add(line, kError,
                  name + ": \"" + ShownSingleByte(raw) + "\" is not a number, and the installer reads it as 0; write " +
                      (flag ? "1 (set) or 0 (not set)" : "a decimal number"));
      return;
    }
    // Parses the leading number, as the installer does. For example, "12abc" is read as 12, and
    // the trailing text draws a warning.
    const int32_t value = ParseDecimalPrefix(raw);
    if (end != raw.size()) {
      report_.Add(
          line, kWarning,
          name + ": \"" + ShownSingleByte(raw) + "\" is read as " + std::to_string(value) + "; write the number alone");
    }
    // For example, a flag of 256 has a low byte of 0, so it is not set despite being nonzero.
    if (flag && value != 0 && LowByte(value) == 0) {
      report_.Add(line, kWarning,
                  name + ": " + std::to_string(value) +
                      " counts as not set (only the low 8 bits of a flag count); write 1 to set it");
    }
    // For example, 70000 keeps only its low 16 bits and is read as 4464.
    if (key.type == SetupValueType::kNumber16 && LowWord(value) != value) {
      report_.Add(line, kWarning,
                  name + ": " + std::to_string(value) + " is read as " + std::to_string(LowWord(value)) +
                      " (only the low 16 bits count)");
    }
  }

  // The installer appends the last folder name of Settings.DefaultDir to
  // whatever folder is chosen; without one, the program files land in the
  // chosen folder itself: by default the root of Program Files.
  void ProgramFolder() {
    const ptrdiff_t at = doc_.FindKey("Settings", "DefaultDir");
    const std::string dir = config_.defaultDir.value_or(std::string());
    // A value that yields a folder name is enough. A missing key, an empty value or a value with
    // no final folder all lead to the same report.
    if (!ProgramFolderName(dir).empty()) return;
    const std::string what = at < 0 ? "Settings.DefaultDir is missing"
                             : dir.empty()
                                 ? "Settings.DefaultDir is empty"
                                 : "Settings.DefaultDir \"" + ShownSingleByte(dir) + "\" names no program folder";
    report_.Add(at < 0 ? 0 : doc_.LineNumber(static_cast<size_t>(at)), kError,
                what +
                    ": the installer would unpack the program files into the root of Program Files; write "
                    "DefaultDir = %ProgramFiles%Product under [Settings]");
  }

  // Without a title the installer names the program "--- unkown ---" in its
  // window, its texts and the program's link names.
  void ProgramTitle() {
    const ptrdiff_t at = doc_.FindKey("Info", "Titel");
    // The title counts only when the key exists and the installer's reading of it is not empty.
    if (at >= 0 && !config_.titel.empty()) return;
    report_.Add(at < 0 ? 0 : doc_.LineNumber(static_cast<size_t>(at)), kWarning,
                std::string("Info.Titel is ") + (at < 0 ? "missing" : "empty") +
                    ": the installer calls the program \"--- unkown ---\" in its window and link names; write "
                    "Titel = Product under [Info]");
  }

  // A package with an identity and a version can refuse to replace a newer
  // installed version; the key is new, so only a setup folder that names it
  // chooses (0 keeps the old behaviour of installing over it).
  void Downgrades() {
    // The warning applies only when both identity and version are set. The mere presence of
    // NoDowngrade, with any value including 0, counts as a choice.
    if (config_.guid.empty() || config_.version.empty() || doc_.FindKey("Settings", "NoDowngrade") >= 0) return;
    report_.Add(LineOf("Info", "Version"), kWarning,
                "Info.GUID and Info.Version are set, but Settings.NoDowngrade is not: an older installer run later "
                "replaces this version without a word; write NoDowngrade = 1 under [Settings] to refuse that "
                "(exit code 11), or NoDowngrade = 0 to keep allowing it");
  }

  // Folder macros and the installation folder placeholders already end with
  // a backslash; a second one doubles it in every path made from the value.
  void DoubledBackslashes() {
    std::vector<std::string> macros;
    size_t count = 0;
    const FolderMacro* folderMacros = FolderMacros(&count);
    // Both the folder macros and the task placeholders are matched as plain substrings of each
    // value.
    for (size_t i = 0; i < count; ++i) macros.push_back(folderMacros[i].name);
    for (const char* placeholder : kTaskPlaceholders) macros.push_back(placeholder);
    const std::vector<const char*> groups = GroupsOfLines(doc_);
    for (size_t i = 0; i < doc_.lines().size(); ++i) {
      const IniLine& line = doc_.lines()[i];
      if (line.kind != IniLineKind::Key || groups[i] == nullptr) continue;
      const std::string value = IniValueText(line.value, doc_.utf8());
      for (const std::string& macro : macros) {
        // Looks only at the first occurrence of each macro in the value.
        const size_t hit = value.find(macro);
        if (hit == std::string::npos) continue;
        const size_t after = hit + macro.size();
        // A forward slash counts as doubling too. The suggested text drops that single character
        // after the macro.
        if (after < value.size() && (value[after] == '\\' || value[after] == '/')) {
          report_.Add(doc_.LineNumber(i), kWarning,
                      ShownName(doc_, groups[i]) + "." + ShownName(doc_, line.name) + ": " + macro +
                          " already ends with a backslash, so \"" + macro + value[after] +
                          "\" gives a doubled one in every path; write " + macro +
                          ShownSingleByte(value.substr(after + 1)));
          // One warning per line is enough, even when several macros are doubled.
          break;
        }
      }
    }
  }

  bool InSetupFolder(const std::string& name) const {
    return std::any_of(view_.setupFiles.begin(), view_.setupFiles.end(),
                       [&](const std::string& file) { return IniNamesEqual(file.c_str(), name.c_str()); });
  }

  // A path relative to the installation folder, looked for among the
  // program files; paths with folder macros or drives are not the builder's.
  bool InProgramFolder(std::string path) const {
    // Slashes are normalised and trailing separators are stripped on both sides. For example,
    // "Docs/" matches a program entry "Docs\".
    std::replace(path.begin(), path.end(), '/', '\\');
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return std::any_of(view_.programEntries.begin(), view_.programEntries.end(), [&](std::string entry) {
      if (!entry.empty() && entry.back() == '\\') entry.pop_back();
      return IniNamesEqual(entry.c_str(), path.c_str());
    });
  }
  static bool RelativePath(const std::string& path) {
    // Values with a macro (%), a drive or stream colon, or a leading separator are skipped.
    return !path.empty() && path.find('%') == std::string::npos && path.find(':') == std::string::npos &&
           path[0] != '\\' && path[0] != '/';
  }

  void SetupFileNamed(const char* group, const char* key, const std::string& file) {
    // An empty name means the key is unset, which is not this check's concern.
    if (file.empty() || InSetupFolder(file)) return;
    report_.Add(LineOf(group, key), kError,
                std::string(group) + "." + key + " names \"" + ShownSingleByte(file) +
                    "\", which the setup folder lacks; add the file or correct the name");
  }

  void NamedSetupFiles() {
    for (const LanguageEntry& entry : ParseLanguageList(config_.language)) {
      SetupFileNamed("Settings", "Language", entry.fileName);
      // The text file is read only when it exists in the setup folder and the view can read setup
      // files. A missing file was already reported by SetupFileNamed.
      if (entry.fileName.empty() || !InSetupFolder(entry.fileName) || !view_.readSetupFile) continue;
      LanguageFile(entry.fileName);
    }
    SetupFileNamed("Task", "ScriptFile", config_.scriptFile);
    SetupFileNamed("UserTask", "BeforeSetup", config_.beforeSetup);
    SetupFileNamed("UserTask", "WhileSetup", config_.whileSetup);
    SetupFileNamed("UserTask", "AfterSetup", config_.afterSetup);
  }

  void LanguageFile(const std::string& name) {
    const std::unique_ptr<IniFileLines> language = view_.readSetupFile(name);
    if (!language) return;
    // Problems of the language file carry that file's name but go into the same list.
    Report report(ShownSingleByte(name), out_);
    if (UnreadableText(*language, report)) return;
    Utf8WithoutMark(*language, report);
    EmptiedValues(*language, report);
    std::vector<KnownName> known;
    for (size_t i = 0; i < TextCount(); ++i) known.push_back({TextNameAt(i).group, TextNameAt(i).key});
    // No finder is passed, so the text table's names are matched exactly through the list.
    CheckNames(*language, known, nullptr, report);
  }

  void ProgramFileNamed(int line, const std::string& name, const std::string& path) {
    // Without a program folder in the view, nothing can be compared, so no program file is
    // reported.
    if (!view_.haveProgram || !RelativePath(path) || InProgramFolder(path)) return;
    // A warning: the file may come into the installation folder otherwise
    // (a user task, a companion program), as a test program does.
    report_.Add(line, kWarning,
                name + " names \"" + ShownSingleByte(path) +
                    "\" in the installation folder, which the program folder lacks; add the file or correct the name");
  }

  void NamedProgramFiles() {
    ProgramFileNamed(LineOf("Settings", "ProgExe"), "Settings.ProgExe", config_.progExe);
    ProgramFileNamed(LineOf("StartMenue", "Help"), "StartMenue.Help", config_.help);
    ProgramFileNamed(LineOf("StartMenue", "Exe"), "StartMenue.Exe", config_.exe);
  }

  void UserTasks();
  void UserTaskLine(int index, const std::string& text, int line);

  const SetupFolderView& view_;
  const IniFileLines& doc_;
  const SetupConfig config_;  // what the installer makes of the same bytes
  Report report_;
  std::vector<CheckProblem>* out_;
};

void SetupIniChecks::UserTasks() {
  const int16_t number = config_.userTaskNumber;
  // Only tasks 1 to Number run. Number is 16-bit, as the installer reads it.
  for (int i = 1; i <= number; ++i) {
    const std::string key = "Task" + std::to_string(i);
    // The parsed task lines may be fewer than Number. A missing line is treated as empty.
    const std::string text = static_cast<size_t>(i) <= config_.userTaskLines.size() ? config_.userTaskLines[i - 1] : "";
    if (text.empty()) {
      // A missing task line has no line of its own, so the warning points at UserTask.Number.
      report_.Add(LineOf("UserTask", "Number"), kWarning,
                  "UserTask." + key + " is missing or empty, though UserTask.Number is " + std::to_string(number) +
                      "; the installer skips it");
      continue;
    }
    UserTaskLine(i, text, LineOf("UserTask", key.c_str()));
  }
  // Task lines past Number never run.
  const std::vector<const char*> groups = GroupsOfLines(doc_);
  for (size_t i = 0; i < doc_.lines().size(); ++i) {
    const IniLine& line = doc_.lines()[i];
    if (line.kind != IniLineKind::Key || groups[i] == nullptr) continue;
    const SetupKey* key = FindSetupKey(groups[i], line.name);
    if (key == nullptr || key->type != SetupValueType::kTaskLines) continue;
    // The index is the digits after the first four characters of the name. For example, "Task12"
    // gives 12.
    const int32_t index = ParseDecimalPrefix(line.name + 4);
    if (index > number || index < 1) {
      report_.Add(doc_.LineNumber(i), kWarning,
                  std::string("UserTask.") + line.name + " never runs: UserTask.Number is " + std::to_string(number) +
                      "; raise Number to " + std::to_string(index));
    }
  }
}

void SetupIniChecks::UserTaskLine(int index, const std::string& text, int line) {
  const std::string name = "UserTask.Task" + std::to_string(index);
  // Field 1 holds the kind. Field N+2 holds the kind's N-th described field, which is why field(i
  // + 2) is used below.
  const TaskFields fields(text);
  const std::string kindText(TrimLeading(fields[1], kBlanks));
  const size_t sign = !kindText.empty() && (kindText[0] == '+' || kindText[0] == '-') ? 1 : 0;
  // A bare sign, or a kind that does not start with a digit after the blanks and an optional sign,
  // is not a number.
  if (kindText.size() <= sign || kindText[sign] < '0' || kindText[sign] > '9') {
    report_.Add(line, kError,
                name + ": the task kind \"" + ShownSingleByte(fields[1]) +
                    "\" is not a number; a task line begins with its kind (0 to 10) and \"|\"");
    return;
  }
  // The kind is computed from the fields as the installer does, for example a leading number
  // followed by text.
  const int kind = UserTaskKind(fields);
  const KnownTaskKind* known = FindTaskKind(kind);
  // A number with no entry in the task kind table, such as 7, is reported as doing nothing.
  if (known == nullptr) {
    report_.Add(line, kError,
                name + ": task kind " + std::to_string(kind) + " does nothing; the kinds are 0 to 6 and 8 to 10");
    return;
  }
  auto field = [&](size_t number) -> std::string {
    return std::string(TrimTrailing(TrimLeading(fields[number], kBlanks), kBlanks));
  };
  // Stops at the end of the fixed array or at the first unnamed field description, whichever comes
  // first.
  for (size_t i = 0; i < std::size(known->fields) && known->fields[i].name != nullptr; ++i) {
    if (!known->fields[i].required || !field(i + 2).empty()) continue;
    report_.Add(line, kError,
                name + ": kind " + std::to_string(kind) + " (" + known->action + ") needs field " +
                    std::to_string(i + 2) + " (" + known->fields[i].name + "), which is empty");
  }
  // Targets counted from the installation folder (no macro) must be among
  // the program files; a copy's source must be in the setup folder.
  if (kind == 0 || kind == 1 || kind == 4) {
    // A target holding exactly two % signs uses one macro and is left alone. Any other target goes
    // through ProgramFileNamed, whose relative-path test still skips values with a %.
    if (CountChar(field(3), '%') != 2) ProgramFileNamed(line, name + " (kind " + std::to_string(kind) + ")", field(3));
  } else if (kind == 5) {
    const std::string source = field(3);
    if (!source.empty() && !InSetupFolder(source)) {
      report_.Add(line, kError,
                  name + ": the file copy's source \"" + ShownSingleByte(source) +
                      "\" is not in the setup folder; add the file or correct the name");
    }
  } else if (kind == 6) {
    const uint32_t root = static_cast<uint32_t>(ReadTaskDecimal(field(2)));
    // Accepts only the registry root handles 0x80000000 to 0x80000006, written in decimal. Text
    // that is not a number reads as a value below that range.
    if (root < 0x80000000u || root > 0x80000006u) {
      report_.Add(line, kError,
                  name + ": field 2 \"" + ShownSingleByte(field(2)) +
                      "\" is no registry root; write 2147483648 (HKEY_CLASSES_ROOT), 2147483649 (HKEY_CURRENT_USER) or "
                      "2147483650 (HKEY_LOCAL_MACHINE)");
    }
  } else if (kind == 10) {
    ProgramFileNamed(line, name + " (kind " + std::to_string(kind) + ")", field(2));
  }
}

}  // namespace

// Case-blind edit distance in which swapping two neighbouring characters counts as one edit. For
// example, "Nxet" to "Next" is one transposition, where plain edits would need two substitutions.
size_t NameDistance(const std::string& a, const std::string& b) {
  // Edits, with two neighbours swapped counting as one ("Nxet" is one from
  // "Next").
  const size_t width = b.size() + 1;
  // The table has (a+1) rows of (b+1) cells. Cell (i, j) holds the distance between the first i
  // characters of a and the first j characters of b.
  std::vector<size_t> d((a.size() + 1) * width);
  auto at = [&](size_t i, size_t j) -> size_t& { return d[i * width + j]; };
  // Turning a prefix into the empty text takes one deletion per character, and the reverse takes
  // one insertion per character.
  for (size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
      // The cheapest of deleting, inserting, or substituting (free when the characters match up to
      // ASCII case).
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (same ? 0 : 1)});
      if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
          AsciiLower(a[i - 2]) == AsciiLower(b[j - 1])) {
        // A swap of two neighbours costs one edit on top of the distance two characters back.
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

std::vector<CheckProblem> CheckSetupFolder(const SetupFolderView& view) {
  std::vector<CheckProblem> problems;
  // The problems of setup.ini come first, then those of its language files as they are named, then
  // those of the author-trap checks.
  SetupIniChecks checks(view, &problems);
  checks.Run();
  return problems;
}

std::string FormatCheckProblem(const CheckProblem& problem, bool strict) {
  // Strict reports every problem as an error.
  const bool error = problem.severity == CheckSeverity::kError || strict;
  return problem.file + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") +
         (error ? ": error: " : ": warning: ") + problem.message;
}

bool ProblemsRefuse(const std::vector<CheckProblem>& problems, bool strict) {
  // With strict, any single problem refuses the build. Without it, only errors do. An empty list
  // never refuses.
  return std::any_of(problems.begin(), problems.end(),
                     [&](const CheckProblem& problem) { return strict || problem.severity == CheckSeverity::kError; });
}

}  // namespace qv::build
