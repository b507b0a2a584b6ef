/*
 * Text-only helpers with no system calls: command-line quoting, the program part of a command, the
 * shell's working folder and process-name comparison.
 */
#include "platform/process_rules.h"

namespace qv {

std::string BuildProgramCommandLine(const std::string& program, const std::string& parameters) {
  std::string line;
  // A program that begins with a quote is taken whole; for example, C:\a b\x.exe with /s becomes
  // "C:\a b\x.exe" /s.
  if (!program.empty() && program[0] == '"') {
    line = program;
  } else {
    line.reserve(program.size() + parameters.size() + 3);
    line += '"';
    line += program;
    line += '"';
  }
  if (!parameters.empty()) {
    line += ' ';
    line += parameters;
  }
  return line;
}

std::string ProgramOfCommand(const std::string& command) {
  if (command.size() > 1 && command[0] == '"') {
    const size_t close = command.find('"', 1);
    return close == std::string::npos ? std::string() : command.substr(1, close - 1);
  }
  return command;
}

std::string ShellWorkingFolder(const std::string& program, const std::string& workingFolder) {
  if (!workingFolder.empty()) return workingFolder;
  const size_t slash = program.rfind('\\');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string UpperCaseProcessName(std::string name) {
  for (char& c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    // The bytes E0-FF become C0-DF, so, for example, FF becomes DF.
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) c = static_cast<char>(b - 32);
  }
  return name;
}

bool ProcessEntryMatches(const std::string& exeFile, const std::string& upperName) {
  if (upperName.empty()) return false;
  // Both separators are looked for, so a bare name is compared whole.
  const size_t cut = exeFile.find_last_of("\\/");
  const std::string filePart = cut == std::string::npos ? exeFile : exeFile.substr(cut + 1);
  return UpperCaseProcessName(filePart) == upperName;
}

}  // namespace qv
