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
// when they are a block; false with a reason when they are damaged. For a
// group entry, `memberSizes` are the sizes of its files: the contents are
// theirs back to back, and each file's checksum is checked too.
bool EntryContents(PackageSource& source, const PackageDirectory& directory, const PackageEntry& entry, int64_t offset,
                   std::vector<uint8_t>* contents, std::string* problem, const std::vector<uint32_t>& memberSizes = {});

// How an entry's stored bytes are packed, for list: "stored", "jc", "lzma",
// "lzma+x86", "lzma+x64", "lzma+x64fields" (a group's block names its filter
// the same way), each followed by ",sliced" for a block in slices, or ""
// when the entry has no stored bytes.
std::string DescribeMethod(PackageSource& source, const PackageDirectory& directory, const PackageEntry& entry,
                           int64_t offset);

}  // namespace qv::build
