/*
 * Splits a path at its last "\" or "/" into a folder part and a file-name part, and adds a missing
 * trailing backslash.
 */
#include "base/path.h"

namespace qv {

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  // With no separator the whole text is the file name: "a.txt" gives "a.txt", and FolderPart gives
  // "".
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AddBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path;
  return path + '\\';
}

}  // namespace qv
