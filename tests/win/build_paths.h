#pragma once
// Where the Windows tests find the programs of the build. ctest passes the
// build folder as a host path (QV_BUILD_DIR); Wine shows the host's root as
// drive Z:.
#include <cstdlib>
#include <string>

namespace qv::test {

inline std::string WindowsPathOfHostPath(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

// The build folder with a trailing "\", or empty when QV_BUILD_DIR is unset.
inline std::string BuildFolder() {
  const char* dir = std::getenv("QV_BUILD_DIR");
  if (dir == nullptr || *dir == 0) return std::string();
  std::string path = WindowsPathOfHostPath(dir);
  if (path.back() != '\\') path += '\\';
  return path;
}

inline std::string TestProgramsFolder() { return BuildFolder() + "testprograms\\"; }
inline std::string InstallerPath() { return BuildFolder() + "bin\\Install.exe"; }

}  // namespace qv::test
