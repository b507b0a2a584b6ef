#include "setup/command_line.h"

#include "base/decimal_text.h"
#include "base/low_bits.h"
#include "setup/run_record.h"

namespace qv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of a switch: the argument from its fourth character on (the third
// is skipped whatever it is).
std::string SwitchValue(const std::string& argument) {
  return argument.size() > 3 ? argument.substr(3) : std::string();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

struct WordSwitchName {
  const char* name;
  WordSwitch kind;
  bool takesValue;  // the name is followed by "=" or ":" and the value (or ends there, for /LOG)
};

// The spellings that administrators type from habit stand beside the
// installer's own; each is a whole word.
constexpr WordSwitchName kWordSwitches[] = {
    {"/UNATTENDED", WordSwitch::kUnattended, false},
    {"/VERYSILENT", WordSwitch::kUnattended, false},
    {"/SUPPRESSMSGBOXES", WordSwitch::kUnattended, false},
    {"/LOG", WordSwitch::kLog, true},
    {"/DIR", WordSwitch::kInstallDir, true},
    {"/D", WordSwitch::kInstallDir, true},
    {"/NORESTART", WordSwitch::kNoRestart, false},
    {"/IGNORERUNNING", WordSwitch::kIgnoreRunning, false},
    {"/CLOSEAPPLICATIONS", WordSwitch::kCloseApplications, false},
    {"/ALLOWDOWNGRADE", WordSwitch::kAllowDowngrade, false},
};

}  // namespace

WordSwitch MatchWordSwitch(const std::string& argument, std::string* value) {
  value->clear();
  for (const WordSwitchName& word : kWordSwitches) {
    const std::string_view name(word.name);
    if (argument.size() < name.size() || !EqualsNoCase(std::string_view(argument).substr(0, name.size()), name)) {
      continue;
    }
    if (argument.size() == name.size()) {
      // "/DIR" and "/D" without a folder are no switch of this kind; a bare
      // "/LOG" asks for the default log.
      if (word.kind == WordSwitch::kInstallDir) continue;
      return word.kind;
    }
    const char next = argument[name.size()];
    if (word.takesValue && (next == '=' || next == ':')) {
      *value = argument.substr(name.size() + 1);
      return word.kind;
    }
  }
  return WordSwitch::kNone;
}

std::string NextCommandLineArgument(std::string_view line, size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos >= line.size()) return std::string();
  size_t start = pos;
  if (line[pos] == '"') {
    // Quoted: up to the next double quote or the end of the line; the quotes
    // are not part of the argument, and there is no escape.
    start = ++pos;
    while (pos < line.size() && line[pos] != '"') ++pos;
    std::string argument(line.substr(start, pos - start));
    if (pos < line.size()) ++pos;  // the closing quote
    return argument;
  }
  while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  return std::string(line.substr(start, pos - start));
}

const char kUsageTitle[] = "Install.exe";
const char kUsageText[] =
    "Install.exe [/Q] [/P:folder] [/S:name] [/R:mode]\n"
    "\t[/UNATTENDED] [/LOG=file] [/NORESTART] [/IGNORERUNNING] [/CLOSEAPPLICATIONS]\n"
    "\t[/ALLOWDOWNGRADE]\n\n"
    "/Q\tinstall without the wizard\n"
    "/P:folder\tinstallation folder\n"
    "/S:name\tstart-menu folder name\n"
    "/R:mode\tcompanion programs: 1 (default) both run; 2 no after-setup\n"
    "\tprogram; 3 before-setup program only when the package asks; 0 both\n"
    "/UNATTENDED\tas /Q, and never a window: every question takes\n"
    "\tits safe answer (also /VERYSILENT, /SUPPRESSMSGBOXES)\n"
    "/LOG=file\tthe log of the run (UTF-8); /LOG alone: in the temp folder\n"
    "/DIR=folder\tas /P:folder (also /D=folder)\n"
    "/NORESTART\tno restart and no question about it\n"
    "/IGNORERUNNING\tinstall unattended over a running program\n"
    "/CLOSEAPPLICATIONS\tclose programs that hold files to be replaced;\n"
    "\twithout it a silent run replaces them at the next restart\n"
    "/ALLOWDOWNGRADE\tinstall over a newer installed version although\n"
    "\tthe package refuses it (Settings.NoDowngrade)\n"
    "Quote a switch whose value holds blanks: \"/P:C:\\My Apps\\Demo\"\n\n"
    "Exit codes: 0 installed; 2 package damaged; 3 some files not written;\n"
    "4 cancelled at the running-program warning; 5 refused by the before-setup program;\n"
    "6 wizard cancelled; 7 no wizard window; 10 installation folder refused;\n"
    "11 a newer version is installed (refused downgrade); 3010 installed, Windows must restart";

void ParseCommandLine(std::string_view commandLine, RunRecord& record) {
  // The text ends at a zero byte, as the system's command line does.
  commandLine = commandLine.substr(0, commandLine.find('\0'));
  size_t pos = 0;
  NextCommandLineArgument(commandLine, pos);  // the program's own path
  for (;;) {
    const std::string argument = NextCommandLineArgument(commandLine, pos);
    if (argument.empty()) break;
    std::string value;
    switch (MatchWordSwitch(argument, &value)) {
      case WordSwitch::kUnattended:
        record.unattended = 1;
        record.silent = 1;
        continue;
      case WordSwitch::kLog:
        record.logRequested = 1;
        record.logPath = value;
        continue;
      case WordSwitch::kInstallDir: record.presetInstallDir = value; continue;
      case WordSwitch::kNoRestart: record.noRestart = 1; continue;
      case WordSwitch::kIgnoreRunning: record.ignoreRunning = 1; continue;
      case WordSwitch::kCloseApplications: record.closeApplications = 1; continue;
      case WordSwitch::kAllowDowngrade: record.allowDowngrade = 1; continue;
      case WordSwitch::kNone: break;
    }
    if (argument.size() < 2 || argument[0] != '/' ||
        (AsciiUpper(argument[1]) != 'Q' && AsciiUpper(argument[1]) != 'P' && AsciiUpper(argument[1]) != 'S' &&
         AsciiUpper(argument[1]) != 'R' && argument[1] != '?')) {
      // Not a switch: ignored, and noted for the log.
      if (record.ignoredArguments.size() < 1024)
        record.ignoredArguments += (record.ignoredArguments.empty() ? "" : " ") + argument;
      continue;
    }
    switch (AsciiUpper(argument[1])) {
      case 'Q': record.silent = 1; break;
      case 'P': record.presetInstallDir = SwitchValue(argument); break;
      case 'S': record.presetStartMenuName = SwitchValue(argument); break;
      case 'R': record.runMode = LowSignedByte(ParseDecimalPrefix(SwitchValue(argument))); break;
      case '?': record.showUsage = 1; break;
      default: break;  // not a switch: ignored
    }
  }
}

}  // namespace qv
