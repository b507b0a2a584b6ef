#pragma once
// The uninstaller's window in the working copy: the user's choice, the
// running-instance warning, the administrator login where the removal needs
// it, and the removal with its progress (ui/uninstall_window.h).
#include <functional>
#include <string>

#include "actions/uninstall_dat_reader.h"
#include "driver/uninstall_exit_codes.h"
#include "ui/uninstall_window.h"

namespace qv {

// Removes the installation; `deleteAll` is the window's choice.
using RemoveInstallationFunction = std::function<UninstallExitCode(bool deleteAll, const UninstallProgress& progress)>;

// The window's texts: the installation's language from group Language, and
// the program's name (ProgLink).
UninstallWindowTexts UninstallWindowTextsOf(const UninstallData& data);

// Runs the window for the installation in `installFolder` described by
// `data`; `remove` runs only when the user confirms with the program closed.
// The result is the exit code: the removal's, or that of the user's choice.
UninstallExitCode RunUninstallWindowRemoval(const UninstallData& data, const std::string& installFolder,
                                            const RemoveInstallationFunction& remove);

}  // namespace qv
