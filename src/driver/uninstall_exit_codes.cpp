#include "driver/uninstall_exit_codes.h"

namespace qv {

UninstallExitCode ExitCodeOfRemoval(const UninstallOutcome& outcome) {
  if (outcome.refused > 0) return UninstallExitCode::kRefused;
  if (outcome.remaining > 0) return UninstallExitCode::kFilesRemain;
  return UninstallExitCode::kRemoved;
}

}  // namespace qv
