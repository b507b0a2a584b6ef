// The command line comes from whoever starts the installer: any byte string
// must split into arguments and set the record without a fault, and the rules
// that hold for every line are checked here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/command_line.h"
#include "setup/run_record.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool HasSwitch(std::string_view text, char upper) {
  const char lower = static_cast<char>(upper - 'A' + 'a');
  return Contains(text, std::string{'/', upper}) || Contains(text, std::string{'/', lower});
}

// A value set from the line: a piece of it.
void CheckValue(const std::string& value, const std::string& sentinel, std::string_view line, char upper) {
  if (value == sentinel) return;
  Check(HasSwitch(line, upper));
  Check(Contains(line, value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  // Splitting: every argument is a piece of the line, the position only moves
  // forward and never past the end, and the end of the line gives the empty
  // argument, so the loop ends.
  size_t pos = 0;
  size_t arguments = 0;
  for (;;) {
    const size_t before = pos;
    const std::string argument = qv::NextCommandLineArgument(line, pos);
    Check(pos <= line.size());
    Check(pos >= before);
    if (argument.empty() && pos >= line.size()) break;
    Check(pos > before);
    Check(Contains(line.substr(before, pos - before), argument));
    // A quoted argument ends at the next quote; an unquoted one may hold quotes.
    const size_t start = line.find_first_not_of(" \t", before);
    if (start != std::string_view::npos && line[start] == '"') Check(!Contains(argument, "\""));
    Check(++arguments <= size);
  }

  // Parsing: fields of switches that do not occur keep their values, and
  // values come from the line (up to its first zero byte).
  const std::string_view text = line.substr(0, line.find('\0'));
  qv::RunRecord record;
  record.silent = 0;
  record.runMode = 77;
  record.presetInstallDir = "<unset dir>";
  record.presetStartMenuName = "<unset name>";
  qv::ParseCommandLine(line, record);
  // The unattended switch and its synonyms (/UNATTENDED, /VERYSILENT,
  // /SUPPRESSMSGBOXES) set the silent flag too; the folder also comes from
  // /DIR= and /D=; the log path from /LOG=.
  const bool unattendedWord = HasSwitch(text, 'U') || HasSwitch(text, 'V') || HasSwitch(text, 'S');
  Check(record.unattended == 0 || (record.unattended == 1 && unattendedWord && record.silent == 1));
  Check(record.silent == 0 || (record.silent == 1 && (HasSwitch(text, 'Q') || record.unattended == 1)));
  Check(record.runMode == 77 || HasSwitch(text, 'R'));
  if (record.presetInstallDir != "<unset dir>" && !HasSwitch(text, 'P')) {
    CheckValue(record.presetInstallDir, "<unset dir>", text, 'D');
  } else {
    CheckValue(record.presetInstallDir, "<unset dir>", text, 'P');
  }
  CheckValue(record.presetStartMenuName, "<unset name>", text, 'S');
  CheckValue(record.logPath, "", text, 'L');
  Check(record.noRestart == 0 || HasSwitch(text, 'N'));
  Check(record.ignoreRunning == 0 || HasSwitch(text, 'I'));

  // Parsing the same line again changes nothing.
  qv::RunRecord again = record;
  qv::ParseCommandLine(line, again);
  Check(again.silent == record.silent && again.runMode == record.runMode &&
        again.presetInstallDir == record.presetInstallDir && again.presetStartMenuName == record.presetStartMenuName &&
        again.unattended == record.unattended && again.logPath == record.logPath &&
        again.noRestart == record.noRestart);
  return 0;
}
