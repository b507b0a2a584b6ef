#pragma once
// Windows-side helpers shared by the registry strings and the folder lookups.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry_strings.h"

namespace qv {

HKEY RegistryRootKey(RegistryRoot root);
// The predefined key's number (HKEY_CLASSES_ROOT is 0x80000000), as the
// installation journal records it.
inline uint32_t RegistryRootNumber(HKEY root) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(root)); }

// Opens the key with `access`, reads the value into `buffer` (at most
// `capacity` bytes, terminating zero included) and returns its text; the
// empty text when the key does not open or the value is missing or too long.
std::string ReadRegistryValueText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                  REGSAM access, char* buffer, size_t capacity);

}  // namespace qv
