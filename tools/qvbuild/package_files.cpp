#include "package_files.h"

#include "package/block_format.h"

namespace qv::build {

bool StreamPackageSource::Open(const std::filesystem::path& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  in_.open(path, std::ios::binary);
  if (!in_) return false;
  size_ = static_cast<int64_t>(size);
  return true;
}

bool StreamPackageSource::ReadAt(int64_t offset, void* buffer, size_t size) {
  if (offset < 0 || offset > size_ || static_cast<int64_t>(size) > size_ - offset) return false;
  in_.clear();
  in_.seekg(offset);
  in_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
  return static_cast<size_t>(in_.gcount()) == size;
}

bool EntryContents(PackageSource& source, const PackageDirectory& directory, const PackageEntry& entry,
                   int64_t offset, std::vector<uint8_t>* contents, std::string* problem) {
  std::vector<uint8_t> stored(StoredSize(entry));
  if (!source.ReadAt(directory.base + offset, stored.data(), stored.size())) {
    *problem = "its stored bytes cannot be read";
    return false;
  }
  if (!IsStoredPacked(entry)) {
    *contents = std::move(stored);
    return true;
  }
  uint32_t declared = 0;
  if (!ReadBlockUnpackedSize(stored.data(), stored.size(), &declared) || declared != entry.unpackedSize) {
    *problem = "its block header does not match the directory";
    return false;
  }
  contents->assign(entry.unpackedSize, 0);
  if (UnpackBlock(stored.data(), stored.size(), contents->data(), contents->size()) != entry.unpackedSize) {
    *problem = "its block is damaged (checksum or stream)";
    return false;
  }
  return true;
}

}  // namespace qv::build
