#pragma once
// Uninstall.exe's process exit codes, for the deployment tools that start it
// (mostly with /Q). 0 means one thing only: everything the installation left
// is gone. The values continue the installer's (driver/exit_codes.h), so a
// code means the same in both programs where it can; 1 stays unused for the
// same reason. The table in README.md ("Exit codes") lists the same values.
#include <cstdint>

namespace qv {

enum class UninstallExitCode : int {
  kRemoved = 0,
  // uninstall.dat is missing beside Uninstall.exe, or cannot be read.
  kDataUnreadable = 2,
  // Some files could not be removed (held open, no rights); the rest is
  // removed, and those files are deleted at the next restart where the system
  // allows it.
  kFilesRemain = 3,
  // The program is running: the running-instance warning was answered Cancel,
  // or a silent run found it running. Nothing was removed.
  kProgramRunning = 4,
  // The user cancelled the window. Nothing was removed.
  kCancelled = 6,
  // uninstall.dat names things the uninstaller may not remove (outside the
  // installation folder, "..", a link or junction, a link that leads
  // elsewhere, another program's uninstall entry, another ProgDir), or the
  // restricted mode left things alone: those were left alone and everything
  // else was removed.
  kRefused = 8,
  // The uninstaller could not make its working copy in the protected setup
  // folder. Nothing was removed.
  kNoWorkingCopy = 9,
};

constexpr int UninstallExitCodeValue(UninstallExitCode code) { return static_cast<int>(code); }

// What a removal that ran achieved.
struct UninstallOutcome {
  uint32_t refused = 0;    // entries of uninstall.dat left alone as unsafe
  uint32_t remaining = 0;  // files or registry entries that stayed (scheduled at restart or not)
};

// What the code `value` means, in a few words, for the last line of the log.
const char* UninstallExitCodeMeaning(int value);

// Refused entries outweigh files that remain: they say more about the
// installation (its uninstall.dat was tampered with or damaged).
UninstallExitCode ExitCodeOfRemoval(const UninstallOutcome& outcome);

}  // namespace qv
