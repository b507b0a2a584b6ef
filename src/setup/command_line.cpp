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

}  // namespace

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
    "Install.exe [/Q] [/P:folder] [/S:name] [/R:mode]\n\n"
    "/Q\tinstall without the wizard\n"
    "/P:folder\tinstallation folder\n"
    "/S:name\tstart-menu folder name\n"
    "/R:mode\tcompanion programs: 1 (default) both run; 2 no after-setup\n"
    "\tprogram; 3 before-setup program only when the package asks; 0 both\n"
    "Quote a switch whose value holds blanks: \"/P:C:\\My Apps\\Demo\"\n\n"
    "Exit codes: 0 installed; 2 package damaged; 3 some files not written;\n"
    "4 cancelled at the running-program warning; 5 refused by the before-setup program;\n"
    "6 wizard cancelled; 7 no wizard window";

void ParseCommandLine(std::string_view commandLine, RunRecord& record) {
  // The text ends at a zero byte, as the system's command line does.
  commandLine = commandLine.substr(0, commandLine.find('\0'));
  size_t pos = 0;
  NextCommandLineArgument(commandLine, pos);  // the program's own path
  for (;;) {
    const std::string argument = NextCommandLineArgument(commandLine, pos);
    if (argument.empty()) break;
    if (argument.size() < 2 || argument[0] != '/') continue;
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
