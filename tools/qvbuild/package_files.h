#pragma once
// Reading packages from host files for the builder's list, extract and verify
// commands (std::filesystem paths, so that any host file name works).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/package_reader.h"

namespace qv::build {

class StreamPackageSource : public PackageSource {
 public:
  bool Open(const std::filesystem::path& path);
  int64_t Size() override { return size_; }
  bool ReadAt(int64_t offset, void* buffer, size_t size) override;

 private:
  std::ifstream in_;
  int64_t size_ = -1;
};

// The stored bytes of `entry` in the package read into `directory`, unpacked
// when they are a block; false with a reason when they are damaged.
bool EntryContents(PackageSource& source, const PackageDirectory& directory, const PackageEntry& entry,
                   int64_t offset, std::vector<uint8_t>* contents, std::string* problem);

}  // namespace qv::build
