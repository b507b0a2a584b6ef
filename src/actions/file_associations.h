#pragma once
// File associations: the registry entries that make an installed program the
// handler of a file extension. Two layouts exist; VersionTest picks the one
// the running system reads. The writes are computed as data (portable, in
// file_associations.cpp) and applied with WriteRegistryString
// (file_associations_win.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_strings.h"

namespace qv {

enum class AssociationLayout {
  Application,   // VersionTest true: HKCR\Applications\<app>, "<ext>_auto_file", FileExts
  MachineClass,  // VersionTest false: HKLM\Software\Classes\<app> is the class
};

struct RegistryStringWrite {
  uint32_t root;  // predefined key handle value (0x80000000 HKCR, ...01 HKCU, ...02 HKLM)
  std::string keyPath;
  std::string valueName;  // empty: the key's default value
  std::string data;
  friend bool operator==(const RegistryStringWrite& a, const RegistryStringWrite& b) {
    return a.root == b.root && a.keyPath == b.keyPath && a.valueName == b.valueName && a.data == b.data;
  }
};

// The registry root of a write's predefined key handle value.
RegistryRoot RegistryRootOfWrite(uint32_t handleValue);

// The program's file name: the text after its last "\" or "/".
std::string ProgramFileName(const std::string& program);
// "\"<program>\" \"%1\"": the open command of the association.
std::string OpenCommand(const std::string& program);
// The writes of one association in the order they are made. `icon` is
// "<file>,<index>" or empty. In the Application layout the class
// "<ext>_auto_file" gets the open command and a DefaultIcon (`icon`, or
// "<program>,0" when it is empty); in the MachineClass layout the class is
// the program's and gets a DefaultIcon only when `icon` is given.
std::vector<RegistryStringWrite> AssociationWrites(AssociationLayout layout, const std::string& extension,
                                                   const std::string& description, const std::string& program,
                                                   const std::string& icon);

// --- Windows ---
// Writes the association in the layout VersionTest selects.
void AssociateExtension(const std::string& extension, const std::string& description, const std::string& program,
                        const std::string& icon);
// The same with the layout given, for tests that need the other layout.
void AssociateExtension(AssociationLayout layout, const std::string& extension, const std::string& description,
                        const std::string& program, const std::string& icon);

}  // namespace qv
