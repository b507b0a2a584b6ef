#pragma once
// Undoing a file association (a user task's record "10|extension|program"):
// the registry entries of either layout (actions/file_associations.h) are
// removed only while they still point to this installation's program, so an
// association that another program has taken over since stays with it.
#include <functional>
#include <string>
#include <vector>

#include "platform/registry_strings.h"

namespace qv {

struct RegistryRemoval {
  enum class What { Value, Key, KeyIfEmpty };
  What what = What::Value;
  RegistryRoot root = RegistryRoot::CurrentUser;
  std::string keyPath;
  std::string valueName;
};

// Reads a registry string value (empty when missing).
using RegistryReader = std::function<std::string(RegistryRoot, const std::string&, const std::string&)>;

// True when `command` (an open command, "\"<program>\" \"%1\"") starts the
// program `programName` from inside `installFolder`.
bool CommandRunsProgramIn(const std::string& command, const std::string& programName, const std::string& installFolder);

// What to remove for the association of `extension` with `programName`, in
// both layouts, as far as each still points to the program in `installFolder`.
std::vector<RegistryRemoval> AssociationRemovals(const std::string& extension, const std::string& programName,
                                                 const std::string& installFolder, const RegistryReader& read);

}  // namespace qv
