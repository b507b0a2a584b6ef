#pragma once
// The start-up's "/Q" step: the silent installation with the run's own
// objects (the window services for the dialogs that the actions may still
// show, the administrator login, the copy-file dialog, the program-files
// package).
namespace qv {

struct Installer;

// Returns when the installation is done; the start-up then takes the orderly exit.
void RunSilentInstallation(Installer& installer);

}  // namespace qv
