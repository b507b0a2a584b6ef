#pragma once
// The checks of setup.ini for the traps that a new setup author falls into
// and that the installer would not report: a folder macro in the wrong case,
// a default folder that is no full path, a language without its number, an
// icon that is no icon, a missing GUID or program, values longer than the
// installer's buffers, comments after a value, a file copy relative to the
// current folder, and default texts that name the tool instead of the
// program. Part of the checks of setup_check.h, with their file, line and fix.
#include <vector>

#include "setup_check.h"

namespace qv::build {

void CheckAuthorTraps(const SetupFolderView& view, std::vector<CheckProblem>* out);

// The texts of the text table whose default names the tool: a warning for
// every language file that leaves one of them unset (and for setup.ini when
// it names no language file at all).
void CheckToolNameTexts(const SetupFolderView& view, std::vector<CheckProblem>* out);

}  // namespace qv::build
