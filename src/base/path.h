#pragma once
// Small helpers for Windows paths held as text ("\\" or "/" separators).
#include <string>

namespace qv {

// Everything up to and including the last "\" or "/"; empty without one.
std::string FolderPart(const std::string& path);
// The text after the last "\" or "/".
std::string FileNamePart(const std::string& path);

}  // namespace qv
