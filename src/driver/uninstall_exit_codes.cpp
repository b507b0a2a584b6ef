/*
 * Turns a removal's tally into the uninstaller's exit code and gives each code a few words for the
 * log's last line.
 */
#include "driver/uninstall_exit_codes.h"

namespace qv {

UninstallExitCode ExitCodeOfRemoval(const UninstallOutcome& outcome) {
  // Refused entries decide the code even when files remain as well: refused 1 and remaining 5 give
  // kRefused (8), and both zero give kRemoved (0).
  if (outcome.refused > 0) return UninstallExitCode::kRefused;
  if (outcome.remaining > 0) return UninstallExitCode::kFilesRemain;
  return UninstallExitCode::kRemoved;
}

const char* UninstallExitCodeMeaning(int value) {
  switch (static_cast<UninstallExitCode>(value)) {
    case UninstallExitCode::kRemoved: return "removed";
    case UninstallExitCode::kDataUnreadable: return "uninstall.dat is missing or unreadable; nothing was removed";
    case UninstallExitCode::kFilesRemain: return "some files or registry entries could not be removed";
    case UninstallExitCode::kProgramRunning: return "the program is running; nothing was removed";
    case UninstallExitCode::kCancelled: return "cancelled; nothing was removed";
    case UninstallExitCode::kRefused: return "uninstall.dat names things that may not be removed; those were left";
    case UninstallExitCode::kNoWorkingCopy: return "no working copy could be made; nothing was removed";
  }
  // A value that names no enumerator, such as 1 or 5, leaves the switch and reads "unknown".
  return "unknown";
}

}  // namespace qv
