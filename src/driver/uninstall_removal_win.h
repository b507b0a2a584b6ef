#pragma once
// Carrying out the uninstaller's plan on the running system, step by step.
#include <cstddef>
#include <functional>
#include <string>

#include "actions/uninstall_plan.h"
#include "actions/uninstall_safety.h"
#include "driver/uninstall_exit_codes.h"

namespace qv {

// The system's folders for the safety rules, with `installFolder` as the
// installation folder.
UninstallFolders SystemUninstallFolders(const std::string& installFolder);

// Runs the steps of `plan` in order; a step whose path is `deferredFile` (the
// uninstaller that the user started, still running) is left for later.
// `progress` (may be empty) is told after each step how many of how many are
// done. Refused entries of the plan count in the outcome.
UninstallOutcome CarryOutPlan(const UninstallPlan& plan, const std::string& installFolder,
                              const std::string& deferredFile,
                              const std::function<void(size_t done, size_t total)>& progress);

// The deferred file, then the folders it leaves empty up to and including the
// installation folder (unless `keepFolder`). True when the file is gone or
// scheduled for deletion at the next restart.
bool RemoveDeferredFile(const std::string& deferredFile, const std::string& installFolder, bool keepFolder);

}  // namespace qv
