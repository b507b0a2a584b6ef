#pragma once
// SHA-256 (FIPS 180-4) of a file's bytes, for the package manager's manifest,
// which names the installer by its hash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::build {

class Sha256 {
 public:
  Sha256();
  void Add(const uint8_t* bytes, size_t size);
  // The hash as 64 upper-case hexadecimal digits; ends the use of the object.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);
  uint32_t state_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

// The hash of the file's bytes; false when it cannot be read.
bool Sha256OfFile(const std::filesystem::path& file, std::string* hex);

}  // namespace qv::build
