#pragma once
// The portable rules behind the process operations: how a command line is
// built, which folder the shell way starts in, and how process names compare.
#include <string>

namespace qv {

// The program path in double quotes, unless it already begins with a double
// quote (then it is used unchanged, parameters and all); then, when there are
// parameters, a blank and the parameters.
std::string BuildProgramCommandLine(const std::string& program, const std::string& parameters);

// The program that a command line starts (an uninstall entry's
// UninstallString): the part in double quotes when it begins with one (empty
// when the closing quote is missing), else the whole text, as an older
// installer wrote it without quotes.
std::string ProgramOfCommand(const std::string& command);

// The working folder of the shell way: the given folder, or when it is empty,
// the program path's folder up to and including its last "\" (empty when the
// path has none).
std::string ShellWorkingFolder(const std::string& program, const std::string& workingFolder);

// Upper-casing of process names: a-z and the bytes E0-FF move down by 32,
// every other byte stays.
std::string UpperCaseProcessName(std::string name);

// True when the file-name part (after the last "\" or "/") of the upper-cased
// `exeFile` equals `upperName`, which the caller has upper-cased already. An
// empty name never matches.
bool ProcessEntryMatches(const std::string& exeFile, const std::string& upperName);

}  // namespace qv
