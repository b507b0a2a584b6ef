/*
 * Reads a package from a host file and turns an entry's stored bytes into its contents.
 * StreamPackageSource serves reads that must lie wholly within the size the file had when it was
 * opened. EntryContents reads the entry's stored bytes at directory.base plus the entry's offset.
 * It returns them as they are when unpacked, or else decodes them as an LZMA block or as another
 * block kind, checking each against the directory. DescribeMethod reads only the head of the block
 * to name the method for a listing.
 */
#include "package_files.h"

#include <algorithm>

#include "package/block_format.h"
#include "package/lzma_block_format.h"
#include "package/lzma_stream_decoder.h"

namespace qv::build {

bool StreamPackageSource::Open(const std::filesystem::path& path) {
  std::error_code ec;
  // The size is taken once, before opening, and every ReadAt is bounded by it.
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  in_.open(path, std::ios::binary);
  if (!in_) return false;
  size_ = static_cast<int64_t>(size);
  return true;
}

bool StreamPackageSource::ReadAt(int64_t offset, void* buffer, size_t size) {
  // Writing the test as size > size_ - offset keeps offset + size from overflowing. For example,
  // with size_ 100, offset 90 and size 20, 20 > 10 and the read is refused.
  if (offset < 0 || offset > size_ || static_cast<int64_t>(size) > size_ - offset) return false;
  // A short earlier read leaves eof or fail set, and seekg would not work until the flags are
  // cleared.
  in_.clear();
  in_.seekg(offset);
  in_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
  // A read succeeds only when every requested byte arrives.
  return static_cast<size_t>(in_.gcount()) == size;
}

namespace {

bool UnpackLzma(const std::vector<uint8_t>& stored, const PackageEntry& entry, const std::vector<uint32_t>& memberSizes,
                std::vector<uint8_t>* contents, std::string* problem) {
  LzmaBlockHeader header;
  // The block header must agree with the directory on the unpacked size, on being a group and, for
  // a group, on the number of member files.
  if (!ReadLzmaBlockHeader(stored.data(), stored.size(), &header) || header.unpackedSize != entry.unpackedSize ||
      header.group != (entry.kind == kEntryGroup) || (header.group && header.memberCount != memberSizes.size())) {
    *problem = "its block header does not match the directory";
    return false;
  }
  MemoryStreamInput input(stored.data() + header.streamOffset, stored.size() - header.streamOffset);
  LzmaStreamDecoder decoder;
  // The buffer is sized from the directory. The decoder must fill it and then be at its end, so a
  // stream that is too short or too long is refused. A header checksum of 0 skips the whole-block
  // check.
  contents->assign(entry.unpackedSize, 0);
  if (!decoder.Begin(header, input, stored.size() - header.streamOffset) ||
      !decoder.Read(contents->data(), contents->size()) || !decoder.AtEnd() ||
      (header.checksum != 0 && BlockChecksum(contents->data(), contents->size()) != header.checksum)) {
    *problem = "its block is damaged (checksum or stream)";
    return false;
  }
  size_t at = 0;
  // Members lie back to back. With sizes {10, 20}, file 2 is checked over bytes 10 to 29, and a
  // member checksum of 0 is skipped.
  for (uint32_t k = 0; k < memberSizes.size(); ++k) {
    const uint32_t expected = LzmaMemberChecksum(header, k);
    if (expected != 0 && BlockChecksum(contents->data() + at, memberSizes[k]) != expected) {
      *problem = "the checksum of its file " + std::to_string(k + 1) + " does not match";
      return false;
    }
    at += memberSizes[k];
  }
  return true;
}

}  // namespace

bool EntryContents(PackageSource& source, const PackageDirectory& directory, const PackageEntry& entry, int64_t offset,
                   std::vector<uint8_t>* contents, std::string* problem, const std::vector<uint32_t>& memberSizes) {
  std::vector<uint8_t> stored(StoredSize(entry));
  if (!source.ReadAt(directory.base + offset, stored.data(), stored.size())) {
    *problem = "its stored bytes cannot be read";
    return false;
  }
  // The bytes of an unpacked entry are its contents as stored.
  if (!IsStoredPacked(entry)) {
    *contents = std::move(stored);
    return true;
  }
  const BlockKind kind = BlockKindOf(stored.data(), stored.size());
  if (kind == BlockKind::kLzma || kind == BlockKind::kLzmaGroup) {
    return UnpackLzma(stored, entry, memberSizes, contents, problem);
  }
  // A group entry is accepted only as an LZMA group block, since the code after this handles
  // single blocks only.
  if (entry.kind == kEntryGroup) {
    *problem = "its stored bytes are not a group block";
    return false;
  }
  uint32_t declared = 0;
  if (!ReadBlockUnpackedSize(stored.data(), stored.size(), &declared) || declared != entry.unpackedSize) {
    *problem = "its block header does not match the directory";
    return false;
  }
  contents->assign(entry.unpackedSize, 0);
  // UnpackBlock must produce exactly the unpacked size the directory gives.
  if (UnpackBlock(stored.data(), stored.size(), contents->data(), contents->size()) != entry.unpackedSize) {
    *problem = "its block is damaged (checksum or stream)";
    return false;
  }
  return true;
}

std::string DescribeMethod(PackageSource& source, const PackageDirectory& directory, const PackageEntry& entry,
                           int64_t offset) {
  if (!HasStoredBytes(entry)) return std::string();
  if (!IsStoredPacked(entry)) return "stored";
  uint8_t head[kLzmaBlockHeaderSize];
  // Only the header is read, or less when the stored bytes are shorter than a header.
  const size_t size = std::min<size_t>(sizeof head, StoredSize(entry));
  if (!source.ReadAt(directory.base + offset, head, size)) return "unreadable";
  switch (BlockKindOf(head, size)) {
    case BlockKind::kJc: return "jc";
    case BlockKind::kLzma:
    case BlockKind::kLzmaGroup: {
      // When the header was cut short, the filter byte is never taken from beyond what was read.
      const uint8_t byte = size == sizeof head ? head[kLzmaFilterOffset] : 0xFF;
      // The sliced flag shares the filter byte and is masked off to leave the filter index. The
      // next line refuses any index outside the known filters before kNames is used.
      const uint8_t filter = byte & uint8_t(~kLzmaSlicedFlag);
      static const char* const kNames[] = {"lzma", "lzma+x86", "lzma+x64", "lzma+x64fields"};
      if (filter >= kBranchFilterCount) return "lzma+?";
      return std::string(kNames[filter]) + ((byte & kLzmaSlicedFlag) != 0 ? ",sliced" : "");
    }
    default: return "unknown";
  }
}

}  // namespace qv::build
