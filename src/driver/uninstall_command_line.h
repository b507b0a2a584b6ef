#pragma once
// Uninstall.exe's command line. The user's or a tool's run knows one switch,
// "/Q" (silent: ask nothing, never remove user files). The working copy that
// the uninstaller starts from the protected setup folder gets, after the
// user's switches, the installation folder and the handles it shares with
// the process that started it:
//
//   Uninstall.exe [/Q] [/D] /QVWORK "<installation folder>" <parent process> <result pipe>
//
// "/D" asks the working copy to delete all files. The window runs in the
// working copy and makes that choice there, so the starter does not pass it
// today. The handles are decimal numbers of inherited handles.
#include <cstdint>
#include <string>

namespace qv {

struct UninstallCommandLine {
  bool silent = false;       // "/Q"
  bool deleteAll = false;    // "/D" (working copy only)
  bool workingCopy = false;  // "/QVWORK" was given, with all of its arguments
  std::string installFolder;
  uint64_t parentProcess = 0;
  uint64_t resultPipe = 0;
};

// Parses the whole command line (the program's own name first, quoted or
// not). Switches compare without regard to case; anything unknown is ignored.
// A "/QVWORK" without its three arguments, or with handles that are not
// decimal numbers, leaves workingCopy false.
UninstallCommandLine ParseUninstallCommandLine(const std::string& commandLine);

// The working copy's command line for the parsed options.
std::string WorkingCopyCommandLine(const std::string& copyPath, bool silent, bool deleteAll,
                                   const std::string& installFolder, uint64_t parentProcess, uint64_t resultPipe);

}  // namespace qv
