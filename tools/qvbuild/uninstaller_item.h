#pragma once
// The uninstaller that goes into every program package, so that every
// installation can be removed: Uninstall.exe from beside the installer
// program (or the one --uninstaller names), unless the program folder brings
// its own or --no-uninstaller is given.
#include <filesystem>
#include <string>
#include <vector>

#include "source_tree.h"

namespace qv::build {

extern const char kUninstallerName[];  // "Uninstall.exe"

// True when the program folder has an uninstaller of its own at its top
// level (in any letter case, as Windows would find it).
bool BringsOwnUninstaller(const std::vector<SourceItem>& programItems);

// Appends the uninstaller at `path` to the program items as "Uninstall.exe".
// False with a message when it cannot be read.
bool AddUninstallerItem(const std::filesystem::path& path, std::vector<SourceItem>* programItems, std::string* error);

}  // namespace qv::build
