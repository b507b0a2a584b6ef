/*
 * Tries a setup folder's setup.ini, its header icon and its language files against the installer's
 * own rules, and reports each likely author mistake as a CheckProblem naming a file, a line and a
 * severity. Traps reads the configuration once, expands Settings.DefaultDir on a made-up typical
 * machine given by TypicalFolders, and keeps that installation folder for the path-length checks;
 * Run then calls its checks in a fixed order, each appending to the same output list.
 * CheckToolNameTexts works apart from Traps: it finds the texts whose defaults name the tool and
 * looks for them in every language file Settings.Language may load. Files are read only through
 * the view's callbacks, and a callback that is absent skips its check.
 */
#include "author_traps.h"

#include <algorithm>
#include <iterator>

#include "author_tables.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/folders.h"
#include "platform/registry_strings.h"
#include "setup/apply_settings.h"
#include "setup/install_folder_check.h"
#include "setup/language_list.h"
#include "setup/setup_keys.h"
#include "setup/text_table.h"
#include "setup/user_task_line.h"

namespace qv::build {
namespace {

constexpr CheckSeverity kError = CheckSeverity::kError;
constexpr CheckSeverity kWarning = CheckSeverity::kWarning;

// The longest path the installer's path buffers hold, without the zero.
constexpr size_t kPathLimit = kFolderBuffer - 1;
// The longest value that the installer reads back from the registry (the
// previous installation's folders), without the zero.
constexpr size_t kRegistryReadLimit = kRegistryStringBuffer - 1;

// The folders of a typical machine: what a default folder and a path become
// where the installer runs, so that the folder rules and the buffer limits
// can be tried on them.
class TypicalFolders : public SystemFolders {
 public:
  // Every answer is a fixed string, so the results never depend on the machine the check runs on;
  // only the temporary folder ends in a backslash.
  std::string CurrentFolder() const override { return "C:\\Users\\User\\Downloads"; }
  std::string SystemFolder() const override { return "C:\\Windows\\System32"; }
  std::string WindowsFolder() const override { return "C:\\Windows"; }
  std::string TempFolder() const override { return "C:\\Users\\User\\AppData\\Local\\Temp\\"; }
  // Only the shell codes below have a folder; any other code gives an empty string.
  std::string ShellFolder(int32_t code) const override {
    switch (code) {
      case 0: return "C:\\Users\\User\\Desktop";
      case 2: return "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
      case 5: return "C:\\Users\\User\\Documents";
      case 7: return "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
      case 20: return "C:\\Windows\\Fonts";
      case 23: return "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
      case 26: return "C:\\Users\\User\\AppData\\Roaming";
      default: return std::string();
    }
  }
  // Whatever the root and key, only these two value names get an answer; any other reads as empty.
  std::string RegistryString(RegistryRoot, const std::string&, const std::string& valueName) const override {
    if (valueName == "ProgramFilesDir") return "C:\\Program Files";
    if (valueName == "CommonFilesDir") return "C:\\Program Files\\Common Files";
    return std::string();
  }
  std::string OpenCommand(RegistryRoot, const std::string&) const override {
    return "\"C:\\Program Files\\PureBasic\\PureBasic.exe\" \"%1\"";
  }
  bool VersionTest() const override { return true; }
};

// Messages are UTF-8 while values from setup.ini may be single-byte text, so every quoted value
// passes through here.
std::string Shown(const std::string& text) { return Utf8FromSingleByte(text); }

// The edit distance a suggestion may be from the written name: up to 4 characters 1, up to 8
// characters 2, longer 3, so "InstalDir" with 9 characters may be 3 edits off.
size_t SuggestionReach(const std::string& name) { return name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3; }

// A letter, then only letters, digits or underscores; "%1" or the blank between two percent signs
// in "50% %" is not taken for a macro.
bool IsMacroName(const std::string& inner) {
  if (inner.empty() || !((inner[0] >= 'A' && inner[0] <= 'Z') || (inner[0] >= 'a' && inner[0] <= 'z'))) return false;
  return std::all_of(inner.begin(), inner.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The folder macros and the task placeholders, spelt as the installer reads them.
std::vector<std::string> KnownMacros() {
  // Entries keep their percent signs, since MacroSpelling compares whole tokens and strips the two
  // signs only for the distance.
  std::vector<std::string> known;
  size_t count = 0;
  const FolderMacro* macros = FolderMacros(&count);
  for (size_t i = 0; i < count; ++i) known.push_back(macros[i].name);
  for (const char* placeholder : kTaskPlaceholders) known.push_back(placeholder);
  return known;
}

std::string MacroList(const std::vector<std::string>& known) {
  std::string list;
  for (const std::string& macro : known) list += (list.empty() ? "" : " ") + macro;
  return list;
}

// "C:\x" or "\\server\..." count as full; "C:x" or "\x" still depend on the current folder.
bool IsFullFilePath(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && path[2] == '\\') ||
         (path.size() > 2 && path[0] == '\\' && path[1] == '\\');
}

// Why the bytes are no Windows icon file; empty when they are one.
std::string IconProblem(const std::vector<uint8_t>& head, uint64_t size) {
  // Little-endian 16- and 32-bit reads from the head of the file.
  auto word = [&](size_t at) { return static_cast<uint32_t>(head[at] | head[at + 1] << 8); };
  auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  if (head.size() >= 4 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
    return "a PNG image, not an icon file";
  }
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return "a bitmap, not an icon file";
  // An icon file starts with a zero word, the type 1 and the image count.
  if (head.size() < 6 || word(0) != 0 || word(2) != 1) return "no icon file (it lacks the icon header)";
  const uint32_t count = word(4);
  if (count == 0) return "an icon file without any image";
  // A 6-byte header and then 16 bytes per image: with 2 images the directory ends at byte 38.
  const uint64_t directoryEnd = 6 + 16ull * count;
  // 22 bytes are the header with the first entry; later entries are checked only while they lie
  // within the head that was read.
  if (size < directoryEnd || head.size() < 22) return "a cut-off icon file (its image list is incomplete)";
  for (uint32_t i = 0; i < count && 6 + 16ull * (i + 1) <= head.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    const uint64_t bytes = dword(entry + 8), offset = dword(entry + 12);
    // Each entry holds the image's byte count at +8 and its offset at +12; the image must start
    // after the directory and end within the file.
    if (offset < directoryEnd || offset + bytes > size) return "a damaged icon file (an image lies outside the file)";
  }
  return std::string();
}

// A file that a link or an association may take its icon from: an icon file,
// or a program or library that holds icons.
std::string IconSourceProblem(const std::string& name, const std::vector<uint8_t>& head, uint64_t size) {
  std::string extension = FileExtension(name);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // The extension is compared in lower case; programs and libraries are only checked for the "MZ"
  // signature.
  if (extension == "exe" || extension == "dll" || extension == "ocx" || extension == "cpl") {
    return head.size() >= 2 && head[0] == 'M' && head[1] == 'Z' ? std::string() : "no Windows program or library";
  }
  return IconProblem(head, size);
}

bool IsGuid(const std::string& text) {
  // Exactly 38 characters: each x accepts a hexadecimal digit of either case, every other position
  // must match the shape.
  static const char kShape[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (text.size() != sizeof(kShape) - 1) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (kShape[i] == 'x' ? !hex : c != kShape[i]) return false;
  }
  return true;
}

// A value that carries "; text" after it: the preference files know comments
// only on lines of their own, so the installer shows or uses the comment too.
bool TrailingComment(const std::string& value, std::string* comment) {
  // Starts at 1 and needs a blank before the ";": "C:\App ; old" yields "; old", while "a;b" or a
  // value starting with ";" yields nothing.
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
      *comment = value.substr(i);
      return true;
    }
  }
  return false;
}

class Traps {
 public:
  // installFolder_ is set only when DefaultDir names a program folder and expands to a full path;
  // otherwise it stays empty and every length check that counts from it is skipped. The caller
  // must ensure view.setupIni is not null.
  Traps(const SetupFolderView& view, std::vector<CheckProblem>* out)
      : view_(view), doc_(*view.setupIni), config_(SetupConfigOf(doc_)), out_(out) {
    const std::string dir = config_.defaultDir.value_or(std::string());
    const std::string expanded = AddBackslash(ExpandFolderMacros(dir, true, typical_));
    if (!ProgramFolderName(dir).empty() && IsFullFolderPath(expanded)) installFolder_ = expanded;
  }

  void Run() {
    MacroSpelling();
    DefaultDirFullPath();
    LanguageNumbers();
    HeaderIcon();
    Guid();
    ProgramExe();
    Lengths();
    TrailingComments();
    // Task numbers run from 1 to UserTaskNumber; a number beyond the lines read, or an empty line,
    // is skipped.
    for (int i = 1; i <= config_.userTaskNumber; ++i) {
      if (static_cast<size_t>(i) > config_.userTaskLines.size() || config_.userTaskLines[i - 1].empty()) continue;
      TaskLine(i, config_.userTaskLines[i - 1]);
    }
  }

 private:
  void Add(int line, CheckSeverity severity, std::string message) {
    out_->push_back(CheckProblem{"setup.ini", line, severity, std::move(message)});
  }
  // 0 when the key is absent, so the problem is reported without a line.
  int LineOf(const char* group, const char* key) const {
    const ptrdiff_t at = doc_.FindKey(group, key);
    return at < 0 ? 0 : doc_.LineNumber(static_cast<size_t>(at));
  }
  // One entry per document line giving the group in force there; null before the first group
  // heading, and key lines there are skipped by the callers.
  std::vector<const char*> GroupsOfLines() const {
    std::vector<const char*> groups;
    const char* group = nullptr;
    for (const IniLine& line : doc_.lines()) {
      if (line.kind == IniLineKind::Group) group = line.name;
      groups.push_back(group);
    }
    return groups;
  }

  // "%programfiles%" or "%ProgramFile%" is no macro: the installer replaces
  // the macros with their exact spelling and case only, and leaves anything
  // else in the path, which then counts from the current folder.
  void MacroSpelling() {
    const std::vector<std::string> known = KnownMacros();
    const std::vector<const char*> groups = GroupsOfLines();
    for (size_t i = 0; i < doc_.lines().size(); ++i) {
      const IniLine& line = doc_.lines()[i];
      if (line.kind != IniLineKind::Key || groups[i] == nullptr) continue;
      const SetupKey* key = FindSetupKey(groups[i], line.name);
      // The values in which the installer replaces macros: the default
      // folder and the task lines.
      const bool taskLine = key != nullptr && key->type == SetupValueType::kTaskLines;
      // Only Settings.DefaultDir and keys whose type is task lines go on to the macro scan.
      if (key == nullptr ||
          (!taskLine && !(IniNamesEqual(groups[i], "Settings") && IniNamesEqual(line.name, "DefaultDir")))) {
        continue;
      }
      const std::string name = Shown(std::string(groups[i]) + "." + line.name);
      const std::string value = IniValueText(line.value, doc_.utf8());
      // A registry value, a preference entry or an internet address may well
      // hold a variable for Windows or the program, or an escaped character.
      const int kind = taskLine ? UserTaskKind(value) : -1;
      // Internet links, registry values and preference entries may carry other variables, so an
      // unknown token there with no near macro is only a warning.
      const bool mayBeVariable = kind == 2 || kind == 3 || kind == 6 || kind == 8;
      // Takes each pair of percent signs in turn: in "50% %InstallDir%" the first pair encloses a
      // blank, so the scan moves to the second sign, whose pair then encloses "InstallDir".
      for (size_t at = value.find('%'); at != std::string::npos;) {
        const size_t end = value.find('%', at + 1);
        if (end == std::string::npos) break;
        const std::string inner = value.substr(at + 1, end - at - 1);
        if (!IsMacroName(inner)) {
          at = end;  // the closing "%" may open a macro
          continue;
        }
        const std::string token = "%" + inner + "%";
        // After a macro-shaped token, the search starts behind its closing sign, which therefore
        // cannot open another token.
        at = value.find('%', end + 1);
        if (std::find(known.begin(), known.end(), token) != known.end()) continue;
        const std::string* nearest = nullptr;
        // Starting one above the reach lets only names within reach be suggested; the strict
        // comparison keeps the earliest of equally near macros.
        size_t best = SuggestionReach(inner) + 1;
        for (const std::string& macro : known) {
          const size_t distance = NameDistance(inner, macro.substr(1, macro.size() - 2));
          if (distance < best) {
            best = distance;
            nearest = &macro;
          }
        }
        if (nearest != nullptr) {
          Add(doc_.LineNumber(i), kError,
              name + ": " + Shown(token) + " is no macro of the installer, which knows " + *nearest +
                  " only in exactly that spelling and case; the text stays in the path as written, and the path then "
                  "counts from the installer's current folder; write " +
                  *nearest);
        } else {
          Add(doc_.LineNumber(i), mayBeVariable ? kWarning : kError,
              name + ": " + Shown(token) + " is no macro of the installer and stays in the text as written" +
                  (mayBeVariable ? " (fine when Windows or the program expands it)" : "") +
                  "; the installer's macros are " + MacroList(known));
        }
      }
    }
  }

  // The installer refuses a folder that is no full path (it would install
  // into the current folder); an unattended run refuses system folders too.
  void DefaultDirFullPath() {
    const std::string dir = config_.defaultDir.value_or(std::string());
    // DefaultDir is expanded exactly as the constructor expands it, on the typical machine.
    if (ProgramFolderName(dir).empty()) return;  // reported as naming no program folder
    const std::string expanded = AddBackslash(ExpandFolderMacros(dir, true, typical_));
    const std::string problem = InstallFolderProblem(expanded, typical_);
    if (problem.empty()) return;
    Add(LineOf("Settings", "DefaultDir"), kError,
        "Settings.DefaultDir \"" + Shown(dir) + "\" becomes \"" + Shown(expanded) +
            "\" on a typical machine: " + problem +
            "; the installer refuses to install there; write a full path or begin with a folder macro, as in "
            "DefaultDir = %ProgramFiles%" +
            Shown(ProgramFolderName(dir)));
  }

  // Without its number an entry never matches the user's language; with
  // more than one entry, every user then has to choose.
  void LanguageNumbers() {
    const std::vector<LanguageEntry> entries = ParseLanguageList(config_.language);
    // A list with a single entry is used without any number, so only lists of two or more entries
    // are checked.
    if (entries.size() < 2) return;
    for (const LanguageEntry& entry : entries) {
      if (entry.number > 0) continue;
      Add(LineOf("Settings", "Language"), kError,
          "Settings.Language: the entry \"" + Shown(entry.fileName) +
              "\" has no language number, so the installer never chooses it for the user's language; write " +
              Shown(entry.fileName) +
              "#NUMBER| with the primary language number of Windows it serves (7 German, 9 English, 10 Spanish, "
              "12 French)");
    }
  }

  void HeaderIcon() {
    std::vector<uint8_t> head;
    uint64_t size = 0;
    // No callback, or no header.ico to read, means there is nothing to report.
    if (!view_.readFileHead || !view_.readFileHead("header.ico", false, &head, &size)) return;
    const std::string problem = IconProblem(head, size);
    if (problem.empty()) return;
    out_->push_back(CheckProblem{"header.ico", 0, kError,
                                 "header.ico is " + problem +
                                     ": the wizard then shows no icon in its header; save it as a Windows icon "
                                     "(.ico) or remove it"});
  }

  void Guid() {
    // The same name the uninstall entry falls back to: ProgLink when set, else the title.
    const std::string entryName = config_.progLink.value_or(config_.titel);
    const std::string fix = "; write GUID = {8-4-4-4-12 hexadecimal digits} under [Info] (uuidgen makes one)";
    if (config_.guid.empty()) {
      Add(LineOf("Info", "GUID"), kWarning,
          "Info.GUID is missing: the uninstall entry is then called \"" + Shown(entryName) +
              "\" after the program link, which another program of that name overwrites, and no previous "
              "installation is remembered for an update" +
              fix);
    } else if (!IsGuid(config_.guid)) {
      Add(LineOf("Info", "GUID"), kWarning,
          "Info.GUID \"" + Shown(config_.guid) + "\" is no GUID: the uninstall entry will be called \"" +
              Shown(config_.guid) + "\"" + fix);
    }
  }

  void ProgramExe() {
    if (!config_.progExe.empty()) return;
    Add(LineOf("Settings", "ProgExe"), kError,
        std::string("Settings.ProgExe is ") + (doc_.FindKey("Settings", "ProgExe") < 0 ? "missing" : "empty") +
            ": the program's links then point at the installation folder itself, no program is started after the "
            "installation and the running check finds nothing; write ProgExe = program.exe under [Settings]");
  }

  void PathFits(int line, const std::string& name, const std::string& path, size_t limit, const char* held) {
    if (path.size() <= limit) return;
    Add(line, kError,
        name + " makes \"" + Shown(path) + "\" on a typical machine, " + std::to_string(path.size()) +
            " characters, longer than the " + std::to_string(limit) + " that " + held + "; shorten it");
  }
  void InstalledPathFits(int line, const std::string& name, const std::string& relative) {
    // Skipped without an installation folder, for empty or full paths, and when two or more
    // percent signs suggest a macro whose length cannot be known.
    if (installFolder_.empty() || relative.empty() || IsFullFilePath(relative) || CountChar(relative, '%') >= 2) return;
    PathFits(line, name, installFolder_ + relative, kPathLimit, "the installer's path buffers hold");
  }

  void Lengths() {
    InstalledPathFits(LineOf("Settings", "ProgExe"), "Settings.ProgExe", config_.progExe);
    InstalledPathFits(LineOf("StartMenue", "Help"), "StartMenue.Help", config_.help);
    InstalledPathFits(LineOf("StartMenue", "Exe"), "StartMenue.Exe", config_.exe);
    const int menuLine = LineOf("StartMenue", "DefaultDir");
    // The registry read-back limit is tried first; only a value within it goes on to the full link
    // path.
    if (config_.startMenuDefaultDir.size() > kRegistryReadLimit) {
      Add(menuLine, kError,
          "StartMenue.DefaultDir is " + std::to_string(config_.startMenuDefaultDir.size()) +
              " characters, longer than the " + std::to_string(kRegistryReadLimit) +
              " that the installer reads back for an update; shorten it");
    } else if (!config_.startMenuDefaultDir.empty()) {
      const std::string link = config_.progLink.value_or(config_.titel);
      PathFits(menuLine, "StartMenue.DefaultDir with the program link",
               AddBackslash(AddBackslash(typical_.ShellFolder(2)) + config_.startMenuDefaultDir) + LinkFileName(link),
               kPathLimit, "the installer's path buffers hold");
    }
  }

  void TrailingComments() {
    const std::vector<const char*> groups = GroupsOfLines();
    for (size_t i = 0; i < doc_.lines().size(); ++i) {
      const IniLine& line = doc_.lines()[i];
      if (line.kind != IniLineKind::Key || groups[i] == nullptr) continue;
      const SetupKey* key = FindSetupKey(groups[i], line.name);
      // Keys of the numeric types are skipped, since blanks and semicolons in them are judged
      // elsewhere.
      if (key == nullptr || key->type == SetupValueType::kFlag8 || key->type == SetupValueType::kInteger32 ||
          key->type == SetupValueType::kNumber16) {
        continue;  // numbers are checked as numbers
      }
      std::string comment;
      if (!TrailingComment(IniValueText(line.value, doc_.utf8()), &comment)) continue;
      Add(doc_.LineNumber(i), kWarning,
          Shown(std::string(groups[i]) + "." + line.name) + ": \"" + Shown(comment) +
              "\" is part of the value (a comment is a line of its own that begins with \";\"); move it to a line "
              "of its own");
    }
  }

  void TaskLine(int index, const std::string& text) {
    const std::string name = "UserTask.Task" + std::to_string(index);
    const int line = LineOf("UserTask", ("Task" + std::to_string(index)).c_str());
    const TaskFields fields(text);
    auto field = [&](size_t number) {
      // Blanks are trimmed from both ends of each field before use.
      return std::string(TrimTrailing(TrimLeading(fields[number], kBlanks), kBlanks));
    };
    const int kind = UserTaskKind(fields);
    // The icon file of a link (field 5, its index in field 4) or an
    // association (field 6, its index in field 5), used unless the index is
    // -1, counted from the installation folder.
    const size_t iconField = kind >= 0 && kind <= 4 ? 5 : kind == 10 ? 6 : 0;
    // indexField is only used once iconField is known to be non-zero.
    const size_t indexField = iconField - 1;
    // Skipped when the index reads as -1 after LowSignedByte, and when the icon path holds exactly
    // two percent signs, a macro that cannot be resolved here.
    if (iconField != 0 && !field(iconField).empty() && LowSignedByte(ReadTaskDecimal(field(indexField))) != -1 &&
        CountChar(field(iconField), '%') != 2 && view_.readFileHead) {
      std::vector<uint8_t> head;
      uint64_t size = 0;
      // An icon file that cannot be read is not reported here.
      if (view_.readFileHead(field(iconField), true, &head, &size)) {
        const std::string problem = IconSourceProblem(field(iconField), head, size);
        if (!problem.empty()) {
          Add(line, kError,
              name + ": the icon file \"" + Shown(field(iconField)) + "\" is " + problem +
                  ", and Windows shows no icon for it; name an .ico file, or a program or library with its icon "
                  "index");
        }
      }
    }
    if (kind == 0 || kind == 1 || kind == 4) {
      // Desktop for kind 0, Startup for kind 4, and for kind 1 the start-menu Programs folder
      // joined with StartMenue.DefaultDir.
      const std::string folder = kind == 0   ? typical_.ShellFolder(0)
                                 : kind == 4 ? typical_.ShellFolder(7)
                                             : typical_.ShellFolder(2) + "\\" + config_.startMenuDefaultDir;
      PathFits(line, name + " (the link)", AddBackslash(folder) + LinkFileName(field(2)), kPathLimit,
               "the installer's path buffers hold");
      InstalledPathFits(line, name + " (the target)", field(3));
    }
    // Kind 5 takes its destination file name from field 2 and its folder from field 4.
    if (kind == 5) CopyDestination(name, line, field(2), field(4));
  }

  // An empty destination folder takes the destination name as it is: a
  // name without drive or server counts from the installer's current folder.
  void CopyDestination(const std::string& name, int line, const std::string& destination, const std::string& folder) {
    if (folder.empty()) {
      // Nothing to warn about when there is no destination name or it is already a full path.
      if (destination.empty() || IsFullFilePath(destination)) return;
      Add(line, kWarning,
          name + ": kind 5 with an empty destination folder copies to \"" + Shown(destination) +
              "\" in the installer's current folder (most often where it was downloaded), where the uninstaller "
              "later refuses to go; write the destination folder as field 4, as in 5|" +
              Shown(destination) + "|...|%InstallDir%");
      return;
    }
    // Without a typical installation folder the copy's length cannot be worked out.
    if (installFolder_.empty()) return;
    // %InstallDir% is replaced first, and the remaining folder macros are then expanded on the
    // typical machine.
    const std::string path =
        ExpandFolderMacros(ReplaceInstallDir(folder + destination, installFolder_), true, typical_);
    PathFits(line, name + " (the copy)", path, kPathLimit, "the installer's path buffers hold");
  }

  // view_ and doc_ are references, so the view must outlive the Traps object; config_ is read once
  // in the constructor.
  const SetupFolderView& view_;
  const IniFileLines& doc_;
  const SetupConfig config_;
  std::vector<CheckProblem>* out_;
  TypicalFolders typical_;
  std::string installFolder_;  // Settings.DefaultDir on a typical machine; empty when it is refused
};

}  // namespace

// Without a setup.ini there is nothing to check and nothing is reported.
void CheckAuthorTraps(const SetupFolderView& view, std::vector<CheckProblem>* out) {
  if (view.setupIni == nullptr) return;
  Traps(view, out).Run();
}

void CheckToolNameTexts(const SetupFolderView& view, std::vector<CheckProblem>* out) {
  if (view.setupIni == nullptr) return;
  const SetupConfig config = SetupConfigOf(*view.setupIni);
  std::vector<size_t> naming;
  // Indices of the texts whose default wording names the tool; only these are looked for in the
  // language files.
  for (size_t i = 0; i < TextCount(); ++i) {
    if (TextDefaultNamesTool(i)) naming.push_back(i);
  }
  auto message = [&](size_t i, const std::string& why) {
    const TextName text = TextNameAt(i);
    return std::string(text.group) + "." + text.key + why + ", so the end user reads \"" +
           Shown(TextDefaultAt(i, config.titel, config.version)) + "\", which names " + kToolName +
           " rather than the program; set " + text.key + " under [" + text.group + "]";
  };
  // The files the installer may load: with at most one entry the list's text
  // up to its "#" is the file, "|" or not.
  std::vector<std::string> files;
  // With at most one entry, the file is whatever choosing without asking yields for language 0;
  // otherwise every listed file counts.
  if (CountLanguageEntries(config.language) <= 1) {
    const std::string only = ChooseLanguageWithoutAsking(config.language, 0).fileName;
    if (!only.empty()) files.push_back(only);
  } else {
    for (const LanguageEntry& entry : ParseLanguageList(config.language)) files.push_back(entry.fileName);
  }
  // No language file at all: each such text is reported at the Settings.Language line, or without
  // a line when that key is absent.
  if (files.empty()) {
    const ptrdiff_t at = view.setupIni->FindKey("Settings", "Language");
    const int line = at < 0 ? 0 : view.setupIni->LineNumber(static_cast<size_t>(at));
    for (size_t i : naming) {
      out->push_back(CheckProblem{"setup.ini", line, kWarning,
                                  message(i, " has no language file to set it (Settings.Language names none)") +
                                      " of a language file named in Settings.Language"});
    }
    return;
  }
  std::vector<std::string> seen;
  for (const std::string& fileName : files) {
    if (fileName.empty() || !view.readSetupFile) continue;
    // A file listed twice, names compared with IniNamesEqual, is checked only once.
    if (std::any_of(seen.begin(), seen.end(),
                    [&](const std::string& name) { return IniNamesEqual(name.c_str(), fileName.c_str()); })) {
      continue;
    }
    seen.push_back(fileName);
    const std::unique_ptr<IniFileLines> language = view.readSetupFile(fileName);
    if (!language) continue;  // a missing file is reported as such
    const std::string file = Shown(fileName);
    for (size_t i : naming) {
      const TextName text = TextNameAt(i);
      // A key that is present counts as set, whatever its value.
      if (language->FindKey(text.group, text.key) >= 0) continue;
      out->push_back(CheckProblem{file, 0, kWarning, message(i, " is not set")});
    }
    // Comments after a text end up on the screen.
    const char* group = nullptr;
    for (size_t k = 0; k < language->lines().size(); ++k) {
      const IniLine& line = language->lines()[k];
      // The group in force is followed line by line, and keys before the first group are skipped.
      if (line.kind == IniLineKind::Group) group = line.name;
      if (line.kind != IniLineKind::Key || group == nullptr) continue;
      std::string comment;
      if (!TrailingComment(IniValueText(line.value, language->utf8()), &comment)) continue;
      out->push_back(CheckProblem{
          file, language->LineNumber(k), kWarning,
          (language->utf8() ? std::string(group) + "." + line.name : Shown(std::string(group) + "." + line.name)) +
              ": \"" + Shown(comment) +
              "\" is part of the text and shows on the screen (a comment is a line of its own that begins with "
              "\";\"); move it to a line of its own"});
    }
  }
}

}  // namespace qv::build
