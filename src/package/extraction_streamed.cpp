// Extraction of contents too large to hold in memory: decoded (or copied) in
// pieces into a temporary file beside the target, checked, and only then
// renamed over the target, so that a damaged file never takes its place.
#include <algorithm>
#include <cstring>
#include <new>

#include "package/extraction.h"
#include "package/extraction_input.h"
#include "package/extraction_rules.h"
#include "package/extraction_target.h"
#include "package/lzma_block_format.h"
#include "package/lzma_stream_decoder.h"
#include "package/running_checksum.h"

namespace qv {
namespace {

constexpr size_t kChunk = 64 * 1024;
// Beside the target, so that the rename stays on one volume.
constexpr char kTemporarySuffix[] = ".qvpart";

// Takes `size` bytes from `read` and drops them.
bool Discard(const std::function<bool(uint8_t*, size_t)>& read, uint64_t size) {
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunk]);
  if (!chunk) return false;
  while (size > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, kChunk));
    if (!read(chunk.get(), n)) return false;
    size -= n;
  }
  return true;
}

}  // namespace

bool Package::WriteThroughTemporary(const ExtractionHooks& hooks, const PackageEntry& entry, const std::string& path,
                                    uint32_t checksum, const std::function<bool(uint8_t*, size_t)>& read) {
  const std::string temporary = path + kTemporarySuffix;
  File file;
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunk]);
  if (!chunk || !FitsWindowsPathLimits(temporary) || !CreateWithLogin(hooks, file, temporary)) {
    // The bytes are still taken, so that what follows stays in step.
    if (!Discard(read, entry.unpackedSize)) {
      NoteDamage(hooks, &counts_.damaged);
    } else {
      ++counts_.unwritable;
    }
    return false;
  }
  RunningChecksum sum;
  bool readOk = true, writeOk = true;
  for (uint64_t left = entry.unpackedSize; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
    if (!read(chunk.get(), n)) {
      readOk = false;
      break;
    }
    sum.Add(chunk.get(), n);
    // After a failed write the rest is still read: the stream must go on.
    if (writeOk && !file.Write(chunk.get(), n)) writeOk = false;
    left -= n;
  }
  const bool sound = readOk && (checksum == 0 || sum.Value() == checksum);
  if (!sound || !writeOk) {
    file.Close();
    RemoveTargetFile(temporary);
    if (!sound) {
      NoteDamage(hooks, &counts_.damaged);
    } else {
      ++counts_.unwritable;
    }
    return false;
  }
  SetTargetFileTimes(file, entry.creationTime, entry.lastWriteTime);
  file.Close();
  if (!RenameTargetFile(temporary, path)) {
    RemoveTargetFile(temporary);
    ++counts_.unwritable;
    return false;
  }
  ++counts_.written;
  return true;
}

bool Package::ExtractLarge(const ExtractionHooks& hooks, const PackageEntry& entry, const std::string& path) {
  PackageFileInput input(file_, StoredSize(entry), &streamBroken_);
  if (streamBroken_) {
    NoteDamage(hooks, &counts_.damaged);
    return false;
  }
  if (!IsStoredPacked(entry)) {
    const bool ok =
        WriteThroughTemporary(hooks, entry, path, 0, [&](uint8_t* p, size_t n) { return input.ReadExactly(p, n); });
    input.SkipRest();
    return ok;
  }
  uint8_t head[kLzmaBlockHeaderSize];
  const size_t headSize = std::min<size_t>(entry.packedSize, sizeof head);
  if (!input.ReadExactly(head, headSize)) {
    NoteDamage(hooks, &counts_.damaged);
    return false;
  }
  LzmaBlockHeader header;
  if (BlockKindOf(head, headSize) == BlockKind::kLzma) {
    LzmaStreamDecoder decoder;
    bool ok = false;
    if (ReadLzmaBlockHeader(head, headSize, &header) && header.unpackedSize == entry.unpackedSize &&
        decoder.Begin(header, input, input.left())) {
      ok = WriteThroughTemporary(hooks, entry, path, header.checksum,
                                 [&](uint8_t* p, size_t n) { return decoder.Read(p, n); });
    } else {
      NoteDamage(hooks, &counts_.damaged);
    }
    decoder.End();
    input.SkipRest();
    return ok;
  }
  // Another kind of block ("JC") decodes only in one piece.
  if (!ReserveBuffer(stored_, storedCapacity_, entry.packedSize)) {
    input.SkipRest();
    NoteDamage(hooks, &counts_.damaged);
    return false;
  }
  std::memcpy(stored_.get(), head, headSize);
  if (!input.ReadExactly(stored_.get() + headSize, entry.packedSize - headSize)) {
    NoteDamage(hooks, &counts_.damaged);
    return false;
  }
  const uint8_t* contents = DecodeHeldBlock(entry);
  if (contents == nullptr) {
    NoteDamage(hooks, &counts_.damaged);
    return false;
  }
  return WriteFromMemory(hooks, entry, path, contents);
}

}  // namespace qv
