#pragma once
// Uninstall.exe from its entry to its exit code: the run the user or a
// deployment tool starts, and the working copy that does the removal.
#include "driver/uninstall_command_line.h"

namespace qv {

// The whole run; the result is the process exit code (UninstallExitCode).
int RunUninstaller(const UninstallCommandLine& commandLine);

}  // namespace qv
