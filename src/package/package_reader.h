#pragma once
// Reading a package's trailer and directory. Every size and offset in a package
// is outside input (a download cut short, a damaged disk, a hostile file), so
// each one is checked before it is used, and every violation becomes a
// PackageStatus, never a crash or an out-of-bounds read. A declared size that
// cannot be allocated counts as damage.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/package_format.h"

namespace qv {

class File;

enum class PackageStatus {
  kOk,
  kMissing,      // no file, a folder, or an empty file
  kNotAPackage,  // the file does not end with a package trailer
  kDamaged,      // the trailer, the directory or the layout does not hold together
};

// A package's directory as read from its file.
struct PackageDirectory {
  std::vector<PackageEntry> entries;  // in directory (= storage) order
  uint32_t dataStart = 0;             // as in the trailer (offset in the package's file)
  uint64_t totalSize = 0;             // sum of all unpacked sizes, folders included
  bool directoryPacked = false;       // the directory was a packed block
  bool groups = false;                // the trailer's mark: kinds 2 and 3 are solid groups
  // Where the package lies: the offset added to the package's own offsets (0
  // unless the package is nested in a larger file) and its end.
  int64_t base = 0;
  int64_t end = 0;
  // A short reason when the status is not kOk (for the builder's messages).
  const char* problem = "";
};

// Reads `size` bytes at `offset` of some source; false when that is not possible.
class PackageSource {
 public:
  virtual ~PackageSource() = default;
  virtual int64_t Size() = 0;  // -1 when unknown
  virtual bool ReadAt(int64_t offset, void* buffer, size_t size) = 0;
};

// A package source over bytes in memory (tests, the fuzzer, nested packages).
class MemoryPackageSource : public PackageSource {
 public:
  MemoryPackageSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Size() override { return static_cast<int64_t>(size_); }
  bool ReadAt(int64_t offset, void* buffer, size_t size) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A package source over an open file.
class FilePackageSource : public PackageSource {
 public:
  explicit FilePackageSource(File& file) : file_(file) {}
  int64_t Size() override;
  bool ReadAt(int64_t offset, void* buffer, size_t size) override;

 private:
  File& file_;
};

// Parses unpacked directory bytes into entries. Checks that the entry count
// fits the directory's size, that every name ends with its zero byte inside the
// directory, that each entry's fields are complete, that no size reaches 2 GiB,
// and that no bytes are left over. Kinds 2 and 3 are solid groups only when
// `groups` (the trailer's mark) says so; otherwise they become
// kEntryPassedOver.
PackageStatus ParseDirectory(const uint8_t* bytes, size_t size, bool groups, std::vector<PackageEntry>* entries,
                             const char** problem = nullptr);

// Reads the package that ends at `end` in `source`, its offsets counted from
// `base` (0 for a file that holds just the installer and its package). Checks
// the trailer, unpacks a packed directory and verifies that the data area lies
// exactly between the data start and the directory.
PackageStatus ReadPackageDirectory(PackageSource& source, int64_t base, int64_t end, PackageDirectory* out);

// Where the package of a file ends: the end of the file when its last 16
// bytes are a trailer; otherwise, in a signed installer, the end of the
// trailer that lies before the certificate table (signed_file.h); else the
// end of the file again, which then reads as no package.
int64_t FindPackageEnd(PackageSource& source);

// The usual case: the package that ends at FindPackageEnd.
PackageStatus ReadPackageDirectory(PackageSource& source, PackageDirectory* out);

// Opens the file at `path` with read sharing and reads its package directory.
PackageStatus ReadPackageFile(const std::string& path, PackageDirectory* out);

const char* DescribePackageStatus(PackageStatus status);

}  // namespace qv
