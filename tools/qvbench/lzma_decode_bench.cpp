#include "lzma_decode_bench.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

#include "bench_clock.h"
#include "package/block_format.h"
#include "package/extraction.h"
#include "package/lzma_block_format.h"
#include "package/lzma_stream_decoder.h"
#include "package/package_reader.h"
#include "package/running_checksum.h"

namespace qv::bench {
namespace {

using Bytes = std::vector<uint8_t>;

// One LZMA block of the package: where its stored bytes lie and, for a group,
// its files' sizes.
struct Block {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  uint32_t unpackedSize = 0;
  std::vector<uint32_t> memberSizes;  // empty for a single file's block
};

// A file's bytes read from the stream and checked as the installer does:
// held whole up to its in-memory limit, else in pieces through a running
// checksum (where the installer writes a temporary file).
bool ReadChecked(LzmaStreamDecoder& decoder, uint32_t size, uint32_t checksum, Bytes* area) {
  if (size <= kHeldInMemoryMax) {
    if (!decoder.Read(area->data(), size)) return false;
    return checksum == 0 || BlockChecksum(area->data(), size) == checksum;
  }
  RunningChecksum running;
  constexpr size_t kPiece = size_t(1) << 20;
  for (uint32_t left = size; left > 0;) {
    const size_t n = std::min<size_t>(left, kPiece);
    if (!decoder.Read(area->data(), n)) return false;
    running.Add(area->data(), n);
    left -= static_cast<uint32_t>(n);
  }
  return checksum == 0 || running.Value() == checksum;
}

bool DecodeStreamed(const Block& block, Bytes* area) {
  LzmaBlockHeader header;
  if (!ReadLzmaBlockHeader(block.bytes, block.size, &header) || header.unpackedSize != block.unpackedSize) {
    return false;
  }
  MemoryStreamInput input(block.bytes + header.streamOffset, block.size - header.streamOffset);
  LzmaStreamDecoder decoder;
  if (!decoder.Begin(header, input, block.size - header.streamOffset)) return false;
  bool sound = true;
  if (!header.group) {
    sound = ReadChecked(decoder, header.unpackedSize, header.checksum, area);
  } else {
    sound = header.memberCount == block.memberSizes.size();
    for (uint32_t k = 0; sound && k < header.memberCount; ++k) {
      sound = ReadChecked(decoder, block.memberSizes[k], LzmaMemberChecksum(header, k), area);
    }
  }
  sound = sound && decoder.AtEnd();
  decoder.End();
  return sound;
}

// One block decoded the installer's way: a single file that fits in memory
// whole, anything else as a stream.
bool DecodeBlock(const Block& block, Bytes* area) {
  if (block.memberSizes.empty() && block.unpackedSize <= kHeldInMemoryMax) {
    return UnpackLzmaBlock(block.bytes, block.size, area->data(), block.unpackedSize) == block.unpackedSize;
  }
  return DecodeStreamed(block, area);
}

// The LZMA blocks of a package held in memory, and what else it stores.
bool FindBlocks(const Bytes& package, std::vector<Block>* blocks, LzmaDecodeFigures* figures) {
  MemoryPackageSource source(package.data(), package.size());
  PackageDirectory directory;
  if (ReadPackageDirectory(source, &directory) != PackageStatus::kOk) {
    figures->problem = std::string("not a sound package: ") + directory.problem;
    return false;
  }
  int64_t offset = directory.base + directory.dataStart;
  const auto& entries = directory.entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackageEntry& entry = entries[i];
    const uint32_t stored = StoredSize(entry);
    if (stored == 0) continue;
    if (offset < 0 || uint64_t(offset) + stored > package.size()) {
      figures->problem = "an entry's stored bytes lie outside the file";
      return false;
    }
    Block block{package.data() + offset, stored, entry.unpackedSize, {}};
    offset += stored;
    if (!IsStoredPacked(entry)) {
      figures->plainBytes += entry.unpackedSize;
      continue;
    }
    const BlockKind kind = BlockKindOf(block.bytes, block.size);
    if (kind == BlockKind::kLzmaGroup) {
      for (size_t k = i + 1; k < entries.size() && entries[k].kind == kEntryGroupMember; ++k) {
        block.memberSizes.push_back(entries[k].unpackedSize);
      }
      ++figures->groups;
    } else if (kind == BlockKind::kLzma) {
      ++figures->files;
    } else {
      figures->otherBytes += entry.unpackedSize;
      continue;
    }
    figures->decodedBytes += entry.unpackedSize;
    blocks->push_back(std::move(block));
  }
  return true;
}

}  // namespace

bool MeasureLzmaDecoding(const std::string& path, double minSeconds, LzmaDecodeFigures* figures) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  Bytes package(size > 0 ? static_cast<size_t>(size) : 0);
  if (size <= 0 || !in.seekg(0) || !in.read(reinterpret_cast<char*>(package.data()), size)) {
    figures->problem = "cannot be read";
    return false;
  }
  std::vector<Block> blocks;
  if (!FindBlocks(package, &blocks, figures)) return false;
  // One output area for every block: the largest file held whole, or the
  // pieces of larger ones.
  size_t areaSize = size_t(1) << 20;
  for (const Block& block : blocks) {
    for (uint32_t size : block.memberSizes) areaSize = std::max<size_t>(areaSize, std::min(size, kHeldInMemoryMax));
    if (block.memberSizes.empty())
      areaSize = std::max<size_t>(areaSize, std::min(block.unpackedSize, kHeldInMemoryMax));
  }
  Bytes area(areaSize);
  constexpr int kMinRounds = 3;
  double spent = 0;
  for (int round = 0; round < kMinRounds || spent < minSeconds; ++round) {
    const double c0 = ThreadSeconds();
    const double w0 = WallSeconds();
    for (const Block& block : blocks) {
      if (!DecodeBlock(block, &area)) figures->sound = false;
    }
    const double cpu = ThreadSeconds() - c0;
    const double wall = WallSeconds() - w0;
    if (round == 0 || cpu < figures->cpuSeconds) {
      figures->cpuSeconds = cpu;
      figures->wallSeconds = wall;
    }
    spent += cpu;
    if (!figures->sound) {
      figures->problem = "a block did not decode to its checksums";
      break;
    }
  }
  return true;
}

}  // namespace qv::bench
