#pragma once
// An installation over an earlier one of the same program: the earlier one
// is found by Info.GUID (or, without one, by the program link name) in the
// uninstall entry or the previous-installation key, and counts when its
// folder holds an uninstall.dat (read with the uninstaller's reader).
//
// The version decision: Info.Version against the version the earlier
// installation registered (setup/version_compare.h). A newer version
// upgrades, the same version repairs (every file is written again), an older
// one is refused when setup.ini asks for it (Settings.NoDowngrade = 1) unless
// the command line allows it (/ALLOWDOWNGRADE). Without Settings.NoDowngrade
// an older version installs as before.
//
// One uninstall removes both: when the installation goes into the earlier
// one's folder, its uninstall.dat carries forward what the earlier file
// recorded and the new one does not (program files and folders the new
// package no longer has, links, the earlier start-menu group, copied files,
// registry values, components, associations). Only what the uninstaller
// itself would remove of the earlier installation is carried: the earlier
// file is outside input, so it goes through the uninstaller's plan
// (actions/uninstall_plan.h) with its rules of safety and, when others can
// change the folder, its restricted mode. The program files and folders that
// the new package no longer has are removed at the end of a successful
// installation, inside the installation folder only.
#include <string>
#include <vector>

#include "actions/uninstall_dat_reader.h"
#include "actions/uninstall_plan.h"
#include "actions/uninstall_safety.h"

namespace qv {

class PreferenceFile;

enum class VersionDecision {
  kUpgrade,           // this installer's version is newer
  kRepair,            // the same version: every file is written again
  kDowngradeRefused,  // older, Settings.NoDowngrade set and no /ALLOWDOWNGRADE: nothing is installed
  kDowngradeAllowed,  // older: Settings.NoDowngrade not set, or /ALLOWDOWNGRADE
  kVersionUnknown,    // either version is empty: installed over it as an upgrade is
};

// The decision for this installer's version `installing` over the earlier
// installation's `installed`.
VersionDecision DecideVersion(const std::string& installing, const std::string& installed, bool noDowngrade,
                              bool allowDowngrade);

// The decision in words, for the log: "upgrade from 1.0 to 2.0", "repair of
// 1.0", "downgrade from 2.0 to 1.0 refused (Settings.NoDowngrade = 1)", ...
std::string VersionDecisionText(VersionDecision decision, const std::string& installed, const std::string& installing,
                                bool allowDowngrade);

// The wizard's message about a newer installed version: `message` (the
// language file's Requester.RQ8_Msg) with "$Version" replaced by the
// installed version.
std::string NewerVersionMessage(const std::string& message, const std::string& installedVersion);

// What the new uninstall.dat takes over from the earlier one, and what the
// installation removes at its end.
struct CarriedForward {
  std::vector<std::string> files;    // names relative to the folder, for group Files
  std::vector<std::string> folders;  // names relative to the folder, for group Folders
  std::vector<std::string> records;  // uninstall records, for group UserTask
  // Program files of the earlier version that the new package does not have
  // (full paths), and its folders that the new package does not make (full
  // paths, innermost first): removed at the end of a successful installation.
  std::vector<std::string> droppedFiles;
  std::vector<std::string> droppedFolders;
  // What the earlier file named and is not carried forward, with why (the
  // uninstaller's refusals, its restricted mode).
  std::vector<RefusedEntry> left;
};

// `earlier` as read from the earlier uninstall.dat (its ProgDir by final
// path), `now` as the new installation's uninstall.dat holds it after the
// installer wrote it (the builder's lists, the links, the records); `folders`
// the system's folders with the installation folder, which is the earlier
// installation's; `restricted` the uninstaller's restricted mode for the
// earlier file. Nothing is dropped when `now` lists no file: a package always
// lists at least uninstall.dat, so its lists were not read.
CarriedForward CarryForward(const UninstallData& earlier, const UninstallData& now, const UninstallFolders& folders,
                            bool restricted);

// Appends the carried files, folders and records to the uninstall.dat at
// `path` (which `now` describes) in `ini`, with the counts raised to match.
// Nothing is written when nothing is carried.
void WriteCarriedForward(PreferenceFile& ini, const std::string& path, const UninstallData& now,
                         const CarriedForward& carried);

}  // namespace qv
