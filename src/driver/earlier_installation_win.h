#pragma once
// An installation over an earlier one, on the running system
// (actions/earlier_installation.h holds the rules): finding the earlier
// installation and the version decision at start-up, then, during the
// installation, the uninstall.dat that carries forward what the earlier one
// recorded, and at the end of a successful installation the removal of the
// earlier version's files that this package no longer has.
#include <optional>
#include <string>
#include <vector>

#include "actions/earlier_installation.h"
#include "actions/uninstall_dat_reader.h"
#include "actions/uninstall_trust.h"
#include "driver/exit_codes.h"

namespace qv {

struct Installer;
struct RunRecord;

struct EarlierInstallation {
  bool found = false;
  std::string folder;    // its folder, by final path, with its "\"
  std::string version;   // the version it registered (DisplayVersion); may be empty
  std::string source;    // where it was found, for the log
  UninstallData data;    // its uninstall.dat, as the uninstaller reads it
  UninstallTrust trust;  // whether others can change its uninstall.dat or folder
  VersionDecision decision = VersionDecision::kVersionUnknown;
  // Set when the installation went into the same folder: the earlier
  // version's program files and folders that this package does not have.
  std::vector<std::string> droppedFiles;
  std::vector<std::string> droppedFolders;
};

// The earlier installation of the program of `record.config`: the uninstall
// entry named by Info.GUID (without one, by StartMenue.ProgLink, else
// Info.Titel) under HKEY_LOCAL_MACHINE, with its InstallLocation (else the
// folder of its UninstallString) and DisplayVersion; then the
// previous-installation key of Info.GUID under HKEY_CURRENT_USER, with its
// InstallDir and DisplayVersion. The first whose folder holds a readable
// uninstall.dat counts.
EarlierInstallation FindEarlierInstallation(const RunRecord& record);

// The start-up's step: finds the earlier installation, decides by version
// and logs the decision. A refused downgrade removes the setup folder and
// ends the run with its code; the wizard says why first (a silent run shows
// no window).
std::optional<ExitCode> DecideOverEarlierInstallation(Installer& installer);

// After uninstall.dat is written: when this installation went into the
// earlier one's folder, its uninstall.dat carries forward what the earlier
// file recorded and this one does not (unless Task.NoUninstall), and the
// earlier version's dropped files are noted for RemoveDroppedFiles.
void CarryForwardEarlierInstallation(Installer& installer);

// At the end of a successful installation: the noted files, then the noted
// folders when empty, each only inside the installation folder by its final
// path, through the handle it was checked with.
void RemoveDroppedFiles(Installer& installer);

}  // namespace qv
