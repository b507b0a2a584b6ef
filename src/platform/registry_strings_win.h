#pragma once
// Windows-side helpers shared by the registry strings and the folder lookups.
#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/registry_strings.h"

namespace qv {

HKEY RegistryRootKey(RegistryRoot root);

// Opens the key with `access`, reads the value into `buffer` (at most
// `capacity` bytes, terminating zero included) and returns its text; the
// empty text when the key does not open or the value is missing or too long.
std::string ReadRegistryValueText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                  REGSAM access, char* buffer, size_t capacity);

}  // namespace qv
