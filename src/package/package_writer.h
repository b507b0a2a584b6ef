#pragma once
// Writing packages: the data area entry by entry, then the directory and the
// trailer. Used by the package builder and by tests that need packages of
// every shape. A package can follow an installer program already written to
// the same sink (its data start is then the program's length) or stand alone
// (data start 0).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/block_packer.h"
#include "package/package_format.h"

namespace qv {

class File;

// Where the package's bytes go, in order.
class PackageSink {
 public:
  virtual ~PackageSink() = default;
  virtual bool Write(const uint8_t* data, size_t size) = 0;
};

class VectorPackageSink : public PackageSink {
 public:
  explicit VectorPackageSink(std::vector<uint8_t>& out) : out_(out) {}
  bool Write(const uint8_t* data, size_t size) override {
    out_.insert(out_.end(), data, data + size);
    return true;
  }

 private:
  std::vector<uint8_t>& out_;
};

class FilePackageSink : public PackageSink {
 public:
  explicit FilePackageSink(File& file) : file_(file) {}
  bool Write(const uint8_t* data, size_t size) override;

 private:
  File& file_;
};

// A file's contents as the data area holds them: a packed block when packing
// makes them smaller, else the contents themselves (packed size == unpacked
// size is how the reader tells the two apart, so a block that does not save at
// least one byte is never stored).
struct StoredContents {
  std::vector<uint8_t> bytes;
  uint32_t unpackedSize = 0;
  bool packed = false;
};

// Packs `data` when `tryPacking` and that pays. Fails (false) for 2 GiB or more.
bool PrepareContents(const uint8_t* data, size_t size, const PackOptions& options, bool tryPacking,
                     StoredContents* out);

// The directory's bytes before any packing: the count, then each entry.
std::vector<uint8_t> EncodeDirectory(const std::vector<PackageEntry>& entries);

class PackageWriter {
 public:
  // `dataStart`: the bytes that the sink already holds in front of the package.
  PackageWriter(PackageSink& sink, uint32_t dataStart);

  // A folder; a trailing "\" is added to the name when it lacks one.
  bool AddFolder(const std::string& name, uint64_t creationTime, uint64_t lastWriteTime);
  bool AddFile(const std::string& name, const StoredContents& contents, uint64_t creationTime,
               uint64_t lastWriteTime);
  // Any entry with any stored bytes, unchecked: for tests that need packages
  // the builder would never make. The data offset is filled in.
  bool AddRawEntry(PackageEntry entry, const uint8_t* stored, size_t storedSize);

  // A solid group: its "QG" block, then an entry for each of its files (name,
  // unpacked size and times are taken from `members`; their sizes must add up
  // to `unpackedSize`).
  bool AddGroup(const std::vector<uint8_t>& block, uint32_t unpackedSize, std::vector<PackageEntry> members);

  // An entry whose stored bytes come in pieces (a large file copied through a
  // small buffer): BeginEntry, WriteStored until StoredSize(entry) bytes are
  // written, EndEntry.
  bool BeginEntry(PackageEntry entry);
  bool WriteStored(const uint8_t* data, size_t size);
  bool EndEntry();

  // Writes the directory (packed when `packDirectory` and that pays) and the
  // trailer.
  bool Finish(bool packDirectory, const PackOptions& options);

  const std::vector<PackageEntry>& entries() const { return entries_; }
  // Offset in the sink after everything written so far.
  uint64_t position() const { return position_; }
  // Why the last call failed.
  const std::string& error() const { return error_; }

 private:
  bool WriteBytes(const uint8_t* data, size_t size);

  PackageSink& sink_;
  uint32_t dataStart_;
  uint64_t position_;
  std::vector<PackageEntry> entries_;
  std::string error_;
  bool finished_ = false;
  bool inEntry_ = false;
  uint64_t entryEnd_ = 0;  // where the open entry's stored bytes end
};

}  // namespace qv
