/*
 * Validates and loads a package's directory from a PackageSource, reading only the trailer and the
 * directory bytes. ReadPackageFile opens a file, FindPackageEnd locates where the package ends,
 * and the bounded ReadPackageDirectory decodes the trailer, reads the stored directory, unpacks it
 * when its packed and unpacked sizes differ, and parses it with ParseDirectory. It then checks
 * that the entries' stored bytes exactly fill the gap between the data start and the directory.
 * Every damage result goes through Fail, so it never carries partial entries or a partial total.
 */
#include "package/package_reader.h"

#include <cstring>
#include <memory>
#include <new>

#include "package/block_format.h"
#include "package/lzma_block_format.h"
#include "package/signed_file.h"
#include "platform/file.h"

namespace qv {
namespace {

// Used for every kDamaged result, so callers get the reason with no half-filled entries or total;
// base, end and other fields already set stay as they were.
PackageStatus Fail(PackageDirectory* out, const char* problem) {
  out->entries.clear();
  out->totalSize = 0;
  out->problem = problem;
  return PackageStatus::kDamaged;
}

}  // namespace

bool MemoryPackageSource::ReadAt(int64_t offset, void* buffer, size_t size) {
  // Written as a subtraction so offset plus size cannot overflow. With 100 bytes held, offset 90
  // and size 20 fail because only 10 bytes are left, while offset 100 with size 0 succeeds as an
  // empty read.
  if (offset < 0 || static_cast<uint64_t>(offset) > size_ || size > size_ - static_cast<size_t>(offset)) {
    return false;
  }
  if (size > 0) std::memcpy(buffer, data_ + offset, size);
  return true;
}

int64_t FilePackageSource::Size() { return file_.Size(); }

bool FilePackageSource::ReadAt(int64_t offset, void* buffer, size_t size) {
  return offset >= 0 && file_.Seek(offset) && file_.Read(buffer, size);
}

PackageStatus ParseDirectory(const uint8_t* bytes, size_t size, bool groups, std::vector<PackageEntry>* entries,
                             const char** problem) {
  const char* unused = nullptr;
  // `why` aliases the caller's pointer when one is given and a local dummy otherwise, so each
  // failure path can assign its reason without a null check.
  const char*& why = problem ? *problem : unused;
  entries->clear();
  if (bytes == nullptr || size < kEntryCountSize) {
    why = "the directory is shorter than its entry count";
    return PackageStatus::kDamaged;
  }
  const uint32_t count = LoadLe32(bytes);
  // Every entry takes at least 33 bytes, so the count cannot exceed what the
  // directory's size allows; checking first keeps a hostile count from
  // reserving memory that the bytes cannot back.
  if (count > (size - kEntryCountSize) / kMinEntrySize) {
    why = "the entry count does not fit the directory";
    return PackageStatus::kDamaged;
  }
  entries->reserve(count);
  size_t pos = kEntryCountSize;
  for (uint32_t i = 0; i < count; ++i) {
    // The name runs from pos to the first zero byte; searching only the size - pos bytes left
    // keeps the scan inside the directory.
    const void* zero = std::memchr(bytes + pos, 0, size - pos);
    if (zero == nullptr) {
      why = "an entry name runs past the end of the directory";
      return PackageStatus::kDamaged;
    }
    const size_t nameEnd = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
    // nameEnd is below size, so this subtraction cannot wrap. With size 50 and the zero byte at 5,
    // 44 bytes remain for the fields.
    if (size - (nameEnd + 1) < kEntryFieldsSize) {
      why = "an entry's fields run past the end of the directory";
      return PackageStatus::kDamaged;
    }
    PackageEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(bytes + pos), nameEnd - pos);
    const uint8_t* f = bytes + nameEnd + 1;
    entry.kind = LoadLe32(f + 0);
    entry.unpackedSize = LoadLe32(f + 4);
    entry.packedSize = LoadLe32(f + 8);
    entry.dataOffset = LoadLe32(f + 12);
    entry.creationTime = LoadLe64(f + 16);
    entry.lastWriteTime = LoadLe64(f + 24);
    // Without the mark, kinds 2 and 3 are some other writer's: passed over
    // with no stored bytes, as the original format reads them.
    if (!groups && (entry.kind == kEntryGroup || entry.kind == kEntryGroupMember)) entry.kind = kEntryPassedOver;
    // Only file, group and group member entries are held below the 2 GiB limit; folders and
    // passed-over entries keep whatever sizes they declare.
    if ((entry.kind == kEntryFile || entry.kind == kEntryGroup || entry.kind == kEntryGroupMember) &&
        (entry.unpackedSize > kMaxPackageSize || entry.packedSize > kMaxPackageSize)) {
      why = "a file entry declares a size of 2 GiB or more";
      return PackageStatus::kDamaged;
    }
    entries->push_back(std::move(entry));
    pos = nameEnd + 1 + kEntryFieldsSize;
  }
  if (pos != size) {
    why = "the directory holds bytes after its last entry";
    return PackageStatus::kDamaged;
  }
  return PackageStatus::kOk;
}

PackageStatus ReadPackageDirectory(PackageSource& source, int64_t base, int64_t end, PackageDirectory* out) {
  *out = PackageDirectory();
  out->base = base;
  out->end = end;
  const int64_t sourceSize = source.Size();
  // An unknown size (-1), an empty source, and a window that is empty or runs past the source all
  // land here.
  if (sourceSize <= 0 || base < 0 || end <= base || end > sourceSize) {
    out->problem = "the file is missing or empty";
    return PackageStatus::kMissing;
  }
  const int64_t size = end - base;
  if (size < static_cast<int64_t>(kTrailerSize)) {
    out->problem = "the file is shorter than a package trailer";
    return PackageStatus::kNotAPackage;
  }
  uint8_t trailerBytes[kTrailerSize];
  if (!source.ReadAt(end - static_cast<int64_t>(kTrailerSize), trailerBytes, kTrailerSize)) {
    return Fail(out, "the trailer cannot be read");
  }
  PackageTrailer trailer;
  // Failing to decode the trailer means not a package rather than damage. Size limits are checked
  // only after this, so a large ordinary file still reads as not a package.
  if (!DecodeTrailer(trailerBytes, &trailer)) {
    out->problem = "the file does not end with a package trailer";
    return PackageStatus::kNotAPackage;
  }
  if (size > static_cast<int64_t>(kMaxPackageSize)) return Fail(out, "the package is 2 GiB or larger");

  const uint32_t unpacked = trailer.directoryUnpackedSize;
  const uint32_t packed = trailer.directoryPackedSize;
  const int64_t directoryEnd = size - static_cast<int64_t>(kTrailerSize);  // relative to base
  // packed is promoted to int64, so there is no wrap. directoryStart and directoryEnd are counted
  // from base, like the trailer's dataStart compared with them below.
  if (packed > directoryEnd) return Fail(out, "the directory is larger than the file");
  if (unpacked < kEntryCountSize || unpacked > kMaxPackageSize) return Fail(out, "the directory size is impossible");
  const int64_t directoryStart = directoryEnd - packed;

  // Sizes come from the file, so a failed allocation reports damage instead of throwing.
  std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[packed]);
  if (!stored) return Fail(out, "the directory is too large to hold in memory");
  if (!source.ReadAt(base + directoryStart, stored.get(), packed)) return Fail(out, "the directory cannot be read");

  const char* problem = "";
  PackageStatus status;
  // Equal sizes mean the directory was stored as is, the same rule the writer follows for file
  // contents.
  if (packed == unpacked) {
    status = ParseDirectory(stored.get(), packed, trailer.groups, &out->entries, &problem);
  } else {
    out->directoryPacked = true;
    uint32_t declared = 0;
    LzmaBlockHeader lzma;
    // An LZMA header must describe a single block, not a group, of exactly the trailer's unpacked
    // size; any other block must declare that size too. Checking before allocating keeps a
    // mismatched block from being unpacked.
    const bool headerFits = ReadLzmaBlockHeader(stored.get(), packed, &lzma)
                                ? !lzma.group && lzma.unpackedSize == unpacked
                                : ReadBlockUnpackedSize(stored.get(), packed, &declared) && declared == unpacked;
    if (!headerFits) {
      return Fail(out, "the directory block does not match the trailer");
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[unpacked]);
    if (!bytes) return Fail(out, "the directory is too large to hold in memory");
    const uint32_t produced = BlockKindOf(stored.get(), packed) == BlockKind::kLzma
                                  ? UnpackLzmaBlock(stored.get(), packed, bytes.get(), unpacked)
                                  : UnpackBlock(stored.get(), packed, bytes.get(), unpacked);
    if (produced != unpacked) {
      return Fail(out, "the directory block is damaged");
    }
    status = ParseDirectory(bytes.get(), unpacked, trailer.groups, &out->entries, &problem);
  }
  if (status != PackageStatus::kOk) return Fail(out, problem);

  // The data area must fill the space between the data start and the
  // directory exactly. A package cut short, or appended with the wrong data
  // start, fails here instead of installing the wrong bytes.
  uint64_t storedTotal = 0;
  // storedTotal is 64-bit, so summing many 32-bit stored sizes cannot wrap; totalSize counts every
  // entry's unpacked size.
  for (const PackageEntry& entry : out->entries) {
    storedTotal += StoredSize(entry);
    out->totalSize += entry.unpackedSize;
  }
  // With dataStart 1000 and entries storing 300 and 200 bytes, the directory must begin at exactly
  // 1500; any gap or overlap fails.
  if (static_cast<uint64_t>(trailer.dataStart) + storedTotal != static_cast<uint64_t>(directoryStart)) {
    return Fail(out, "the data area does not lie between the data start and the directory");
  }
  out->dataStart = trailer.dataStart;
  out->groups = trailer.groups;
  return PackageStatus::kOk;
}

int64_t FindPackageEnd(PackageSource& source) {
  const int64_t size = source.Size();
  uint8_t last[kTrailerSize];
  PackageTrailer trailer;
  if (size >= static_cast<int64_t>(kTrailerSize) &&
      source.ReadAt(size - static_cast<int64_t>(kTrailerSize), last, kTrailerSize) && DecodeTrailer(last, &trailer)) {
    return size;
  }
  // Signing appends a certificate table after the package.
  const int64_t signedEnd = FindSignedPackageEnd(source);
  // With neither a trailer at the end nor a signed end, the full size is returned.
  // ReadPackageDirectory then reports not a package, or missing for an empty or unknown size.
  return signedEnd > 0 ? signedEnd : size;
}

PackageStatus ReadPackageDirectory(PackageSource& source, PackageDirectory* out) {
  return ReadPackageDirectory(source, 0, FindPackageEnd(source), out);
}

PackageStatus ReadPackageFile(const std::string& path, PackageDirectory* out) {
  if (FileSizeOf(path) <= 0) {
    *out = PackageDirectory();
    out->problem = "the file is missing or empty";
    return PackageStatus::kMissing;
  }
  File file;
  if (!file.Open(path, FileOpen::ReadShared)) {
    *out = PackageDirectory();
    out->problem = "the file cannot be opened";
    return PackageStatus::kMissing;
  }
  FilePackageSource source(file);
  return ReadPackageDirectory(source, out);
}

const char* DescribePackageStatus(PackageStatus status) {
  switch (status) {
    case PackageStatus::kOk: return "a good package";
    case PackageStatus::kMissing: return "missing or empty";
    case PackageStatus::kNotAPackage: return "not a package";
    case PackageStatus::kDamaged: return "damaged";
  }
  // Reached only for a value outside the four enumerators, such as an integer cast to
  // PackageStatus.
  return "unknown";
}

}  // namespace qv
