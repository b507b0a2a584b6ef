#pragma once
// The start-up's "/Q" step: the silent installation with the run's own
// objects (the window services for the dialogs that the actions may still
// show, the administrator login, the copy-file dialog, the program-files
// package).
#include "driver/exit_codes.h"

namespace qv {

struct Installer;

// Returns when the installation is done, with the exit code of what it
// achieved; the start-up then takes the orderly exit with it. Copy errors of
// the user tasks are shown as each copy reports them; the installation adds
// no message of its own, so a deployment tool learns of missing files from
// the exit code.
ExitCode RunSilentInstallation(Installer& installer);

}  // namespace qv
