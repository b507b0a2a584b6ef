#pragma once
// Comparing Windows paths held as text: the file system compares names
// without regard to letter case, so the uninstaller's "is this inside that
// folder" tests must too. Only the ASCII letters are folded; a path that
// differs in another letter's case counts as different, which errs on the
// side of removing less.
#include <string>

namespace qv {

// True when the two paths are equal apart from the case of A-Z and a trailing
// "\" on either.
bool SamePath(const std::string& a, const std::string& b);

// True when `path` lies strictly below `folder` (with or without its trailing
// "\"): the folder's text, then "\", then at least one more character. Both
// are taken as written; callers check the names for ".." first.
bool PathInside(const std::string& path, const std::string& folder);

// True when `path` ends with `suffix`, apart from the case of A-Z.
bool EndsWithIgnoringCase(const std::string& path, const std::string& suffix);

}  // namespace qv
