/*
 * Builds a package in the order a reader expects: each entry's stored bytes, then the directory,
 * then a trailer. PrepareContents decides whether contents are stored packed or as is, and
 * EncodeDirectory lays out the entry list. PackageWriter tracks the output offset from the data
 * start and records each entry's data offset as its bytes go out. Its finished_ and inEntry_ flags
 * accept entries only before Finish, and while a piecewise entry is open no other entry is
 * accepted. Each failing call leaves its reason in error_.
 */
#include "package/package_writer.h"

#include "package/lzma_block_packer.h"
#include "platform/file.h"

namespace qv {

bool FilePackageSink::Write(const uint8_t* data, size_t size) { return file_.Write(data, size); }

// Fails only for 2 GiB or more, and empty input stores nothing. A block is kept only when strictly
// smaller: 1000 bytes that pack to 1000 are stored as is, because equal sizes are how the reader
// recognises unpacked contents. An empty block is also stored as is.
bool PrepareContents(const uint8_t* data, size_t size, const PackOptions& options, bool tryPacking,
                     StoredContents* out) {
  out->bytes.clear();
  out->packed = false;
  if (size > kMaxPackageSize) return false;
  out->unpackedSize = static_cast<uint32_t>(size);
  if (size == 0) return true;
  if (tryPacking) {
    std::vector<uint8_t> block =
        options.method == PackMethod::kLzma
            ? PackLzmaBlock(data, size,
                            LzmaPackSettings{options.level, options.filter, options.progress, options.slices})
            : PackBlock(data, size, options);
    if (!block.empty() && block.size() < size) {
      out->bytes = std::move(block);
      out->packed = true;
      return true;
    }
  }
  out->bytes.assign(data, data + size);
  return true;
}

std::vector<uint8_t> EncodeDirectory(const std::vector<PackageEntry>& entries) {
  size_t size = kEntryCountSize;
  // Each entry needs its name plus kMinEntrySize, which covers the zero byte and the fields
  // written below, so the buffer is sized exactly.
  for (const PackageEntry& entry : entries) size += entry.name.size() + kMinEntrySize;
  std::vector<uint8_t> out(size);
  uint8_t* p = out.data();
  StoreLe32(p, static_cast<uint32_t>(entries.size()));
  p += kEntryCountSize;
  for (const PackageEntry& entry : entries) {
    for (char c : entry.name) *p++ = static_cast<uint8_t>(c);
    *p++ = 0;
    StoreLe32(p + 0, entry.kind);
    StoreLe32(p + 4, entry.unpackedSize);
    StoreLe32(p + 8, entry.packedSize);
    StoreLe32(p + 12, entry.dataOffset);
    StoreLe64(p + 16, entry.creationTime);
    StoreLe64(p + 24, entry.lastWriteTime);
    p += kEntryFieldsSize;
  }
  return out;
}

// position_ starts at dataStart because the sink already holds that many bytes, so every recorded
// data offset counts from the start of the whole output.
PackageWriter::PackageWriter(PackageSink& sink, uint32_t dataStart)
    : sink_(sink), dataStart_(dataStart), position_(dataStart) {}

bool PackageWriter::WriteBytes(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  // Checked before writing, so a refused write leaves the sink and position_ untouched; position_
  // is 64-bit, so the sum cannot wrap.
  if (position_ + size > kMaxPackageSize) {
    error_ = "the package would reach 2 GiB, more than its 32-bit offsets can hold";
    return false;
  }
  if (!sink_.Write(data, size)) {
    error_ = "writing the package failed";
    return false;
  }
  position_ += size;
  return true;
}

bool PackageWriter::AddFolder(const std::string& name, uint64_t creationTime, uint64_t lastWriteTime) {
  PackageEntry entry;
  entry.name = name;
  // An empty name becomes a lone backslash.
  if (entry.name.empty() || entry.name.back() != '\\') entry.name += '\\';
  entry.kind = kEntryFolder;
  entry.creationTime = creationTime;
  entry.lastWriteTime = lastWriteTime;
  return AddRawEntry(std::move(entry), nullptr, 0);
}

bool PackageWriter::AddFile(const std::string& name, const StoredContents& contents, uint64_t creationTime,
                            uint64_t lastWriteTime) {
  PackageEntry entry;
  entry.name = name;
  entry.kind = kEntryFile;
  entry.unpackedSize = contents.unpackedSize;
  entry.packedSize = static_cast<uint32_t>(contents.bytes.size());
  entry.creationTime = creationTime;
  entry.lastWriteTime = lastWriteTime;
  // The flag must agree with the reader's rule: packed contents of 500 bytes that unpack to 500
  // would be read back as raw, so they are refused.
  if (contents.bytes.size() > kMaxPackageSize || (contents.packed && entry.packedSize == entry.unpackedSize) ||
      (!contents.packed && entry.packedSize != entry.unpackedSize)) {
    error_ = "the stored contents of " + name + " do not match their sizes";
    return false;
  }
  return AddRawEntry(std::move(entry), contents.bytes.data(), contents.bytes.size());
}

bool PackageWriter::AddRawEntry(PackageEntry entry, const uint8_t* stored, size_t storedSize) {
  if (finished_ || inEntry_) {
    error_ = "the package cannot take an entry now";
    return false;
  }
  // The offset is taken before the bytes go out, and the entry is recorded only if the write
  // succeeds.
  entry.dataOffset = static_cast<uint32_t>(position_);
  if (!WriteBytes(stored, storedSize)) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool PackageWriter::AddGroup(const std::vector<uint8_t>& block, uint32_t unpackedSize,
                             std::vector<PackageEntry> members) {
  uint64_t total = 0;
  // Summed in 64 bits so many 32-bit member sizes cannot wrap before the comparison.
  for (const PackageEntry& member : members) total += member.unpackedSize;
  if (members.empty() || total != unpackedSize || block.empty() || block.size() > kMaxPackageSize) {
    error_ = "a solid group's files do not match its block";
    return false;
  }
  PackageEntry group;
  group.kind = kEntryGroup;
  group.unpackedSize = unpackedSize;
  group.packedSize = static_cast<uint32_t>(block.size());
  // Taken before AddRawEntry advances position_, so it is the block's first byte. Members store no
  // bytes of their own and follow the group entry in the directory.
  const uint32_t at = static_cast<uint32_t>(position_);
  if (!AddRawEntry(std::move(group), block.data(), block.size())) return false;
  for (PackageEntry& member : members) {
    member.kind = kEntryGroupMember;
    member.packedSize = 0;
    member.dataOffset = at;  // where the group's bytes begin
    entries_.push_back(std::move(member));
  }
  return true;
}

bool PackageWriter::BeginEntry(PackageEntry entry) {
  if (finished_ || inEntry_) {
    error_ = "the package cannot take an entry now";
    return false;
  }
  entry.dataOffset = static_cast<uint32_t>(position_);
  // The entry is recorded at once. WriteStored and EndEntry then hold its stored bytes to exactly
  // StoredSize(entry), and no other entry is accepted until EndEntry succeeds.
  entryEnd_ = position_ + StoredSize(entry);
  entries_.push_back(std::move(entry));
  inEntry_ = true;
  return true;
}

bool PackageWriter::WriteStored(const uint8_t* data, size_t size) {
  if (!inEntry_ || position_ + size > entryEnd_) {
    error_ = "more stored bytes than the entry declares";
    return false;
  }
  return WriteBytes(data, size);
}

bool PackageWriter::EndEntry() {
  if (!inEntry_ || position_ != entryEnd_) {
    error_ = "fewer stored bytes than the entry declares";
    return false;
  }
  inEntry_ = false;
  return true;
}

bool PackageWriter::Finish(bool packDirectory, const PackOptions& options) {
  if (finished_ || inEntry_) {
    error_ = "the package is already finished";
    return false;
  }
  std::vector<uint8_t> directory = EncodeDirectory(entries_);
  if (directory.size() > kMaxPackageSize) {
    error_ = "the directory would reach 2 GiB";
    return false;
  }
  PackageTrailer trailer;
  trailer.directoryUnpackedSize = static_cast<uint32_t>(directory.size());
  StoredContents stored;
  // The directory follows the same packing rule as file contents, so its two sizes are equal
  // exactly when it is stored as is.
  if (!PrepareContents(directory.data(), directory.size(), options, packDirectory, &stored)) {
    error_ = "the directory cannot be packed";
    return false;
  }
  trailer.directoryPackedSize = static_cast<uint32_t>(stored.bytes.size());
  trailer.dataStart = dataStart_;
  // Only a package that holds groups carries the mark; every other package
  // stays readable by readers of the original format.
  for (const PackageEntry& entry : entries_) {
    trailer.groups = trailer.groups || entry.kind == kEntryGroup || entry.kind == kEntryGroupMember;
  }
  uint8_t trailerBytes[kTrailerSize];
  EncodeTrailer(trailer, trailerBytes);
  // Both writes still pass the 2 GiB check, and finished_ is set only when the directory and the
  // trailer are both written.
  if (!WriteBytes(stored.bytes.data(), stored.bytes.size()) || !WriteBytes(trailerBytes, kTrailerSize)) {
    return false;
  }
  finished_ = true;
  return true;
}

}  // namespace qv
