#pragma once
// Telling the installer program from any other file before a package is
// appended to it: Windows program headers (MZ, PE), a 32-bit or 64-bit x86
// machine, the graphical subsystem, sections that lie within the file, and
// the installer's own mark (package/installer_mark.h) inside them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::build {

struct InstallerProgramCheck {
  bool ok = false;
  unsigned bits = 0;    // 32 or 64 once the machine is known
  std::string problem;  // why it is not the installer program, when !ok
};

// Checks the program in bytes[0, size): for an installer that carries a
// package, give only the part before the package's data start.
InstallerProgramCheck CheckInstallerProgram(const uint8_t* bytes, size_t size);

}  // namespace qv::build
