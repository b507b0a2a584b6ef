// Reading LZMA blocks ("QZ", "QG"): their headers, and a whole single-file
// block decoded at once into an area the caller holds.
#include <cstring>

#include "base/little_endian.h"
#include "lzma_sdk/LzmaDec.h"
#include "package/block_format.h"
#include "package/branch_filter.h"
#include "package/lzma_block_format.h"
#include "package/lzma_sdk_alloc.h"
#include "package/lzma_stream_decoder.h"

namespace qv {
// The first two bytes pick the kind; a null block or one shorter than two bytes is kUnknown. "QZ"
// and "QG" share the first byte and differ only in the second.
BlockKind BlockKindOf(const uint8_t* block, size_t size) {
  if (block == nullptr || size < 2) return BlockKind::kUnknown;
  if (block[0] == kBlockMagic0 && block[1] == kBlockMagic1) return BlockKind::kJc;
  if (block[0] == kLzmaBlockMagic0 && block[1] == kLzmaBlockMagic1) return BlockKind::kLzma;
  if (block[0] == kLzmaBlockMagic0 && block[1] == kLzmaGroupMagic1) return BlockKind::kLzmaGroup;
  return BlockKind::kUnknown;
}

bool LzmaPropsByteInBounds(uint8_t props) {
  // Splits the byte (pb * 5 + lp) * 9 + lc back into its three parts. For example, 93 gives lc =
  // 93 % 9 = 3, lp = 10 % 5 = 0 and pb = 93 / 45 = 2.
  const unsigned lc = props % 9, lp = props / 9 % 5, pb = props / 45;
  return props < 9 * 5 * 5 && lc + lp <= kLzmaMaxLcPlusLp && pb <= kLzmaMaxPb;
}

bool ReadLzmaBlockHeader(const uint8_t* block, size_t size, LzmaBlockHeader* header) {
  const BlockKind kind = BlockKindOf(block, size);
  if (kind != BlockKind::kLzma && kind != BlockKind::kLzmaGroup) return false;
  // BlockKindOf needs only two bytes, so the full header length is checked here.
  if (size < kLzmaBlockHeaderSize) return false;
  LzmaBlockHeader h;
  h.group = kind == BlockKind::kLzmaGroup;
  h.unpackedSize = LoadLe32(block + 2);
  h.checksum = LoadLe32(block + 6);
  std::memcpy(h.props, block + kLzmaPropsOffset, kLzmaPropsSize);
  if (!LzmaPropsByteInBounds(h.props[0])) return false;
  h.lc = h.props[0] % 9;
  h.lp = h.props[0] / 9 % 5;
  h.pb = h.props[0] / 45;
  h.dictionarySize = LoadLe32(h.props + 1);
  if (h.dictionarySize > kLzmaMaxDictionary) return false;
  // The sliced flag shares the filter byte, so it is masked off before the filter number is
  // checked.
  const uint8_t filter = block[kLzmaFilterOffset] & uint8_t(~kLzmaSlicedFlag);
  if (filter >= kBranchFilterCount) return false;
  h.filter = static_cast<BranchFilter>(filter);
  h.sliced = (block[kLzmaFilterOffset] & kLzmaSlicedFlag) != 0;
  h.streamOffset = kLzmaBlockHeaderSize;
  if (h.group) {
    if (size < kLzmaGroupHeaderFixedSize) return false;
    h.memberCount = LoadLe32(block + kLzmaGroupCountOffset);
    // Compares by division rather than multiplying the count, so a huge count cannot overflow. A
    // 36-byte group block, for example, allows at most (36 - 20) / 4 = 4 members.
    if (h.memberCount > (size - kLzmaGroupHeaderFixedSize) / 4) return false;
    h.memberChecksums = block + kLzmaGroupHeaderFixedSize;
    // The stream starts right after the member checksums and may start exactly at the block's end.
    h.streamOffset = kLzmaGroupHeaderFixedSize + size_t(h.memberCount) * 4;
  }
  *header = h;
  return true;
}

uint32_t LzmaMemberChecksum(const LzmaBlockHeader& header, uint32_t n) {
  // An index past the table yields 0, which readers take as "no check".
  return n < header.memberCount ? LoadLe32(header.memberChecksums + size_t(n) * 4) : 0;
}

uint32_t UnpackLzmaBlock(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outCapacity) {
  LzmaBlockHeader header;
  // Group blocks are refused here, since their members must be checked one by one.
  if (out == nullptr || !ReadLzmaBlockHeader(block, blockSize, &header) || header.group) return 0;
  if (header.unpackedSize == 0 || header.unpackedSize > outCapacity) return 0;
  if (header.filter == BranchFilter::kX64Fields || header.sliced) {
    // Three streams to put together, or slices to restart the coder at:
    // decoded as a stream, through a window.
    const size_t stored = blockSize - header.streamOffset;
    MemoryStreamInput input(block + header.streamOffset, stored);
    LzmaStreamDecoder decoder;
    if (!decoder.Begin(header, input, stored) || !decoder.Read(out, header.unpackedSize) || !decoder.AtEnd()) return 0;
    decoder.End();
    if (header.checksum != 0 && BlockChecksum(out, header.unpackedSize) != header.checksum) return 0;
    return header.unpackedSize;
  }
  // produced enters as the output limit, so the coder stops after exactly unpackedSize bytes.
  // consumed enters as the bytes available.
  SizeT produced = header.unpackedSize;
  SizeT consumed = blockSize - header.streamOffset;
  ELzmaStatus status;
  // The output area is the coder's window, so only its probabilities are
  // allocated, whatever dictionary size the header names.
  const SRes result = LzmaDecode(out, &produced, block + header.streamOffset, &consumed, header.props, kLzmaPropsSize,
                                 LZMA_FINISH_ANY, &status, &LzmaSdkAllocator());
  // A short output means the stream ended early, so the block is treated as damaged.
  if (result != SZ_OK || produced != header.unpackedSize) return 0;
  // Positions count from the stream's first byte, matching the packer's EncodeBranches with
  // position 0.
  DecodeBranches(out, produced, 0, header.filter, true);
  if (header.checksum != 0 && BlockChecksum(out, produced) != header.checksum) return 0;
  return header.unpackedSize;
}

}  // namespace qv
