#pragma once
// Uninstall.exe's command line. The user's or a tool's run knows these
// switches, compared without regard to case:
//
//   /Q               silent: ask nothing, show nothing, never remove user files
//   /UNATTENDED      the same, and a log even when none is named (also
//                    /VERYSILENT and /SUPPRESSMSGBOXES)
//   /LOG[=path]      the run's log (":" instead of "=" as well); without a
//                    path, "Uninstall.log" in the temporary folder
//   /NORESTART       accepted for the deployment tools that pass it to every
//                    program; the uninstaller never restarts Windows
//
// The working copy that the uninstaller starts from the protected setup
// folder gets, after the switches, the installation folder and the handles
// it shares with the process that started it:
//
//   Uninstall.exe [/Q] ["/LOG=path"] /QVWORK "<installation folder>" <parent process> <result pipe>
//
// The handles are decimal numbers of inherited handles. The window runs in
// the working copy and asks there whether to delete all files.
#include <cstdint>
#include <string>

namespace qv {

struct UninstallCommandLine {
  bool silent = false;        // "/Q", or implied by the unattended switch
  bool unattended = false;    // "/UNATTENDED", "/VERYSILENT", "/SUPPRESSMSGBOXES"
  bool logRequested = false;  // "/LOG" with or without a path
  std::string logPath;        // the path of "/LOG=path"
  bool workingCopy = false;   // "/QVWORK" was given, with all of its arguments
  std::string installFolder;
  uint64_t parentProcess = 0;
  uint64_t resultPipe = 0;
};

// Parses the whole command line (the program's own name first, quoted or
// not). Anything unknown is ignored. A "/QVWORK" without its three arguments,
// or with handles that are not decimal numbers, leaves workingCopy false.
UninstallCommandLine ParseUninstallCommandLine(const std::string& commandLine);

// The working copy's command line: silent or not, the log it adds its lines
// to (none when empty), the installation folder and the shared handles.
std::string WorkingCopyCommandLine(const std::string& copyPath, bool silent, const std::string& logPath,
                                   const std::string& installFolder, uint64_t parentProcess, uint64_t resultPipe);

}  // namespace qv
