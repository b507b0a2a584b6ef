#pragma once
// Small helpers for Windows paths held as text ("\\" or "/" separators).
#include <string>

namespace qv {

// Everything up to and including the last "\" or "/"; empty without one.
std::string FolderPart(const std::string& path);
// The text after the last "\" or "/".
std::string FileNamePart(const std::string& path);
// The path with one "\" appended unless it already ends with one (a "/" at
// its end does not count).
std::string AddBackslash(const std::string& path);

}  // namespace qv
