#pragma once
// The first uninstall.dat, which the builder puts into the program package
// (its layout is described in docs/uninstall-dat.md). The installer later adds
// its own groups to it.
#include <string>
#include <vector>

#include "source_tree.h"

namespace qv::build {

constexpr char kUninstallDataName[] = "uninstall.dat";

// Preference-file text (CR LF lines, Windows-1252) listing the installed
// files (uninstall.dat itself last) and folders of `programItems`.
std::string InitialUninstallData(const std::vector<SourceItem>& programItems);

}  // namespace qv::build
