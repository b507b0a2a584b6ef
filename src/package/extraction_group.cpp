// Extraction of a solid group: one LZMA stream holds the contents of the
// group's files back to back. The stream is decoded once, front to back,
// with no more memory than its window (and the field streams of the x64
// filter with its fields apart, lzma_stream_decoder.h); each file is checked against its own
// checksum before its target is touched. Damage before the stream (a header
// that does not match the directory) damages every file of the group;
// damage inside it, the file where it shows and the files after it in the
// group. The group's stored bytes are always taken whole, so the entries
// after the group are not affected.
#include <new>

#include "base/path.h"
#include "package/block_format.h"
#include "package/extraction.h"
#include "package/extraction_input.h"
#include "package/extraction_rules.h"
#include "package/extraction_target.h"
#include "package/lzma_block_format.h"
#include "package/lzma_stream_decoder.h"

namespace qv {

void Package::ExtractGroup(const ExtractionHooks& hooks, const std::string& target, const std::string& keepList,
                           int* result) {
  const size_t groupIndex = current_;
  const PackageEntry& group = directory_.entries[groupIndex];
  size_t end = groupIndex + 1;
  uint64_t total = 0;
  while (end < directory_.entries.size() && directory_.entries[end].kind == kEntryGroupMember) {
    total += directory_.entries[end++].unpackedSize;
  }
  const size_t count = end - groupIndex - 1;

  PackageFileInput input(file_, StoredSize(group), &streamBroken_);
  LzmaStreamDecoder decoder;
  LzmaBlockHeader header;
  std::unique_ptr<uint8_t[]> head;
  const size_t headSize = kLzmaGroupHeaderFixedSize + count * 4;
  bool sound = !streamBroken_ && HasStoredBytes(group) && total == group.unpackedSize && headSize <= group.packedSize;
  if (sound) {
    head.reset(new (std::nothrow) uint8_t[headSize]);
    sound = head && input.ReadExactly(head.get(), headSize) && ReadLzmaBlockHeader(head.get(), headSize, &header) &&
            header.group && header.memberCount == count && header.unpackedSize == group.unpackedSize &&
            decoder.Begin(header, input, input.left());
  }
  auto read = [&](uint8_t* p, size_t n) {
    if (sound && !decoder.Read(p, n)) sound = false;
    return sound;
  };
  auto discard = [&](const PackageEntry& member) {
    for (uint64_t left = member.unpackedSize; left > 0;) {
      uint8_t chunk[4096];
      const size_t n = left < sizeof chunk ? static_cast<size_t>(left) : sizeof chunk;
      if (!read(chunk, n)) {
        NoteDamage(hooks, &counts_.damaged);
        return;
      }
      left -= n;
    }
  };

  for (size_t k = 0; k < count; ++k) {
    current_ = groupIndex + 1 + k;
    const PackageEntry& member = directory_.entries[current_];
    const std::string path = target + member.name;
    if (!sound) {
      NoteDamage(hooks, &counts_.damaged);
      if (member.unpackedSize > 0) Progress(hooks, member);
      continue;
    }
    if (!IsSafeEntryName(member.name)) {
      discard(member);
      NoteDamage(hooks, &counts_.hostile);
      continue;
    }
    if (!FitsWindowsPathLimits(path)) {
      discard(member);
      ++counts_.unwritable;
      if (member.unpackedSize > 0) Progress(hooks, member);
      continue;
    }
    if (KeepListProtects(keepList, member.name) && TargetFileExists(path)) {
      discard(member);
      ++counts_.kept;
      if (member.unpackedSize > 0) *result = 0;
      continue;
    }
    CreateFolderChain(target + FolderPart(member.name));
    const uint32_t checksum = LzmaMemberChecksum(header, static_cast<uint32_t>(k));
    if (member.unpackedSize == 0) {
      File file;  // no login for empty files, as for plain entries
      if (CreateTargetFile(file, path)) {
        SetTargetFileTimes(file, member.creationTime, member.lastWriteTime);
        ++counts_.written;
      } else {
        ++counts_.unwritable;
      }
      continue;
    }
    if (member.unpackedSize > kHeldInMemoryMax) {
      WriteThroughTemporary(hooks, member, path, checksum, read);
    } else if (!ReserveBuffer(unpacked_, unpackedCapacity_, member.unpackedSize)) {
      discard(member);
      NoteDamage(hooks, &counts_.damaged);
    } else if (!read(unpacked_.get(), member.unpackedSize) ||
               (checksum != 0 && BlockChecksum(unpacked_.get(), member.unpackedSize) != checksum)) {
      NoteDamage(hooks, &counts_.damaged);  // a bad checksum alone leaves the stream usable for the next file
    } else {
      WriteFromMemory(hooks, member, path, unpacked_.get());
    }
    Progress(hooks, member);
  }
  if (count == 0 && HasStoredBytes(group)) NoteDamage(hooks, &counts_.damaged);  // a group without files
  current_ = end - 1;
  decoder.End();
  input.SkipRest();
}

}  // namespace qv
