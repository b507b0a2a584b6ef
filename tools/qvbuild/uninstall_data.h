#pragma once
// The first uninstall.dat, which the builder puts into the program package
// (its layout is described in docs/uninstall-dat.md). The installer later adds
// its own groups to it.
#include <string>
#include <vector>

#include "setup/uninstall_dat_keys.h"
#include "source_tree.h"

namespace qv::build {

constexpr const char* kUninstallDataName = kUninstallDatFileName;

// Preference-file text (CR LF lines, Windows-1252) listing the installed
// files (uninstall.dat itself last) and folders of `programItems`.
std::string InitialUninstallData(const std::vector<SourceItem>& programItems);

}  // namespace qv::build
