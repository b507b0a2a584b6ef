#pragma once
// Carrying out the uninstaller's plan on the running system, step by step.
#include <cstddef>
#include <functional>
#include <string>

#include "actions/uninstall_plan.h"
#include "actions/uninstall_safety.h"
#include "actions/uninstall_trust.h"
#include "driver/uninstall_exit_codes.h"

namespace qv {

// The system's folders for the safety rules, each by its final path, with
// `installFolder` as the installation folder and `uninstallerFile` as the
// Uninstall.exe that was started there.
UninstallFolders SystemUninstallFolders(const std::string& installFolder, const std::string& uninstallerFile);

// Whether others can change uninstall.dat, the uninstaller `uninstallerName`
// or the folders around them (actions/uninstall_trust.h), from their security
// descriptors; `installFolder` is a final path.
UninstallTrust InstallationTrust(const std::string& installFolder, const std::string& uninstallerName);

// The folder's final path with its trailing "\"; the text as it is (with a
// trailing "\") when the folder cannot be opened.
std::string FinalFolder(const std::string& folder);

// Runs the steps of `plan` in order; a step whose path is `deferredFile` (the
// uninstaller that the user started, still running) is left for later.
// `progress` (may be empty) is told after each step how many of how many are
// done. Refused entries of the plan count in the outcome.
UninstallOutcome CarryOutPlan(const UninstallPlan& plan, const UninstallFolders& folders,
                              const std::string& deferredFile,
                              const std::function<void(size_t done, size_t total)>& progress);

// The deferred file, then the folders it leaves empty up to and including the
// installation folder (unless `keepFolder`); `installFolder` is its final path. True when the file is gone or
// scheduled for deletion at the next restart.
bool RemoveDeferredFile(const std::string& deferredFile, const std::string& installFolder, bool keepFolder);

}  // namespace qv
