/*
 * Portable registry helpers: cutting a read buffer at its first zero, and the version bit test.
 */
#include "platform/registry_strings.h"

#include <cstring>

namespace qv {

std::string RegistryBytesToText(const char* bytes, size_t size) {
  if (bytes == nullptr || size == 0) return std::string();
  const void* zero = std::memchr(bytes, '\0', size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
  return std::string(bytes, length);
}

// The mask keeps bits 16-23 only.
bool VersionTestOf(uint32_t packedVersion) { return (packedVersion & 0x00FF0000u) != 0; }

}  // namespace qv
