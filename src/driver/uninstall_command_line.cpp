#include "driver/uninstall_command_line.h"

#include <vector>

#include "base/ini_parse.h"

namespace qv {
namespace {

// Arguments split at blanks; a double quote starts or ends a quoted run whose
// blanks belong to the argument. The quotes themselves are dropped.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  bool any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

bool ParseHandle(const std::string& text, uint64_t* value) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = result;
  return true;
}

// "/LOG" alone, or followed by "=" or ":" and a path.
bool IsLogSwitch(const std::string& argument) {
  if (argument.size() < 4 || !IniNamesEqual(argument.substr(0, 4).c_str(), "/LOG")) return false;
  return argument.size() == 4 || argument[4] == '=' || argument[4] == ':';
}

}  // namespace

UninstallCommandLine ParseUninstallCommandLine(const std::string& commandLine) {
  UninstallCommandLine result;
  const std::vector<std::string> arguments = SplitArguments(commandLine);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const char* argument = arguments[i].c_str();
    if (IniNamesEqual(argument, "/Q")) {
      result.silent = true;
    } else if (IniNamesEqual(argument, "/UNATTENDED") || IniNamesEqual(argument, "/VERYSILENT") ||
               IniNamesEqual(argument, "/SUPPRESSMSGBOXES")) {
      result.silent = true;
      result.unattended = true;
    } else if (IsLogSwitch(arguments[i])) {
      result.logRequested = true;
      result.logPath = arguments[i].size() > 4 ? arguments[i].substr(5) : std::string();
    } else if (IniNamesEqual(argument, "/QVWORK")) {
      if (i + 3 >= arguments.size()) break;
      uint64_t parent = 0, pipe = 0;
      if (!arguments[i + 1].empty() && ParseHandle(arguments[i + 2], &parent) && ParseHandle(arguments[i + 3], &pipe)) {
        result.workingCopy = true;
        result.installFolder = arguments[i + 1];
        result.parentProcess = parent;
        result.resultPipe = pipe;
      }
      i += 3;
    }
    // "/NORESTART" and anything else: nothing to do.
  }
  return result;
}

std::string WorkingCopyCommandLine(const std::string& copyPath, bool silent, const std::string& logPath,
                                   const std::string& installFolder, uint64_t parentProcess, uint64_t resultPipe) {
  std::string line = "\"" + copyPath + "\"";
  if (silent) line += " /Q";
  if (!logPath.empty()) line += " \"/LOG=" + logPath + "\"";
  // Only this program reads the line back, and its parser takes a "\" before
  // the closing quote as it stands.
  line += " /QVWORK \"" + installFolder + "\" " + std::to_string(parentProcess) + " " + std::to_string(resultPipe);
  return line;
}

}  // namespace qv
