#pragma once
// Running a command line of the setup author's (the signing command) through
// the host's shell, with file paths put into it safely quoted.
#include <filesystem>
#include <string>

namespace qv::build {

// `path` as one shell word: single quotes on POSIX shells, double quotes for
// cmd.exe (Windows paths cannot hold a double quote) with each "%" outside
// them, so that cmd.exe does not expand a %NAME% in the path.
std::string QuoteForShell(const std::filesystem::path& path);

// Runs `command` (UTF-8) through the shell and waits for it. Returns its exit
// code; -1 with a reason in `problem` when it could not run or did not end
// normally (a signal).
int RunShellCommand(const std::string& command, std::string* problem);

}  // namespace qv::build
