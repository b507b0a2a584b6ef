/*
 * Applies the registry writes of one file association in the order AssociationWrites gives them,
 * one WriteRegistryString call per write. The short overload lets VersionTest pick the layout, and
 * the other takes the layout as given.
 */
#include "actions/file_associations.h"

#include "platform/registry_strings.h"

namespace qv {

void AssociateExtension(AssociationLayout layout, const std::string& extension, const std::string& description,
                        const std::string& program, const std::string& icon) {
  // A write that fails is skipped; the following ones are still made.
  for (const RegistryStringWrite& w : AssociationWrites(layout, extension, description, program, icon)) {
    (void)WriteRegistryString(RegistryRootOfWrite(w.root), w.keyPath, w.valueName, w.data);
  }
}

void AssociateExtension(const std::string& extension, const std::string& description, const std::string& program,
                        const std::string& icon) {
  // A true VersionTest selects the Application layout, a false one MachineClass.
  AssociateExtension(VersionTest() ? AssociationLayout::Application : AssociationLayout::MachineClass, extension,
                     description, program, icon);
}

}  // namespace qv
