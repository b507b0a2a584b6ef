// LZMA blocks: the second kind of packed block, beside the "JC" blocks of
// block_format.h. A reader tells the kinds apart by the first two bytes. The
// layout is shared by the installer (which decodes) and the builder (which
// packs); docs/package-format.md describes it for other readers and writers.
//
// A single file's block ("QZ"), all numbers little-endian:
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------------
//        0     2  magic "QZ" (51 5A)
//        2     4  unpacked size, u32
//        6     4  checksum of the unpacked bytes (BlockChecksum; 0 = no check)
//       10     5  coder properties: one byte (pb * 5 + lp) * 9 + lc, then the
//                 dictionary size, u32
//       15     1  branch filter (BranchFilter below)
//       16     -  LZMA stream without end mark: exactly `unpacked size` bytes
//
// A solid group's block ("QG") carries the contents of several files, one
// after the other, in one stream, so that later files copy from earlier ones:
//
//        0     2  magic "QG" (51 47)
//        2     4  unpacked size: the members' sizes added up, u32
//        6     4  checksum of all the group's unpacked bytes (0 = no check)
//       10     5  coder properties, as above
//       15     1  branch filter
//       16     4  member count m, u32
//       20    4m  each member's checksum, in member order (0 = no check)
//   20 + 4m    -  LZMA stream without end mark: exactly `unpacked size` bytes
//
// The member checksums let a reader check each file on its own as the stream
// goes by, so that no more than the dictionary of a group has to be held.
//
// The branch filter is applied to the whole unpacked stream before packing
// (positions count from the stream's first byte) and undone after decoding;
// see branch_filter.h.
//
// With the filter kX64Fields (branch_fields.h) the filtered stream is three
// streams, each packed on its own; what follows the header (and a group's
// member checksums) is then:
//
//        0     4  targets' unpacked size t, u32 (a multiple of 4)
//        4     4  targets' stored size, u32
//        8     1  targets' coder properties: (pb * 5 + lp) * 9 + lc
//        9     4  addresses' unpacked size a, u32 (a multiple of 4)
//       13     4  addresses' stored size, u32
//       17     1  addresses' coder properties
//       18     -  the targets' LZMA stream, then the addresses' (each without
//                 end mark, exactly its stored size, using a window of its
//                 own unpacked size), then the code's LZMA stream of
//                 `unpacked size` - t - a bytes with the header's properties
//
// A reader holds the two field streams whole (t + a is at most
// kLzmaMaxFieldBytes) and decodes the code through its window as usual.
//
// A sliced block packs its (code) stream as several LZMA streams, one after
// the other, so that the builder can pack them on several cores at once. Its
// filter byte has the bit kLzmaSlicedFlag set (readers that do not know it
// find an unknown filter and refuse the block); an unsliced block never has
// it, and its bytes are as above. Right before the stream that would be (for
// kX64Fields after the two field streams) comes the slice table:
//
//        0     4  slice count s, u32 (2 .. kLzmaMaxSlices)
//        4    8s  per slice: its unpacked size, u32, then its packed size, u32
//   4 + 8s     -  the s LZMA streams back to back, each without end mark and
//                 exactly its packed size (bytes after the last are ignored,
//                 as after an unsliced stream)
//
// The slices' unpacked sizes add up to the stream's (the block's unpacked
// size, less t + a with kX64Fields); all but the last are multiples of
// kLzmaSliceAlign. A slice after the first continues the one before: its
// matches reach back into the bytes before it (the window, the dictionary's
// size, is kept), and its position counts from the stream's first byte, but
// its coder starts afresh (probabilities, state and repeated distances reset,
// and the range coder's five start bytes read again). The alignment keeps the
// position's low bits (lp, pb) the same for the encoder, which counts the
// bytes it was given as history, and for the decoder, which counts from the
// stream's start. Every slice has at least 5 packed bytes (the range coder's
// start) and at least 1 unpacked byte, and the packed sizes lie within the
// block.
//
// Bounds that every reader enforces (a block outside them is damaged):
// lc + lp <= 4 and pb <= 4 (the probability tables then take at most 28 KB),
// a dictionary of at most 64 MiB, a known filter, field streams of at most
// 16 MiB together and no larger than the block's unpacked size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

constexpr uint8_t kLzmaBlockMagic0 = 0x51;  // 'Q'
constexpr uint8_t kLzmaBlockMagic1 = 0x5A;  // 'Z'
constexpr uint8_t kLzmaGroupMagic1 = 0x47;  // 'G'
constexpr size_t kLzmaPropsSize = 5;
constexpr size_t kLzmaPropsOffset = 10;
constexpr size_t kLzmaFilterOffset = 15;
constexpr size_t kLzmaBlockHeaderSize = 16;
constexpr size_t kLzmaGroupCountOffset = 16;
constexpr size_t kLzmaGroupHeaderFixedSize = 20;  // before the member checksums
static_assert(kLzmaPropsOffset + kLzmaPropsSize == kLzmaFilterOffset, "the filter follows the properties");

constexpr uint32_t kLzmaMaxDictionary = uint32_t(64) << 20;
constexpr uint32_t kLzmaMinDictionary = uint32_t(1) << 12;
constexpr unsigned kLzmaMaxLcPlusLp = 4;
constexpr unsigned kLzmaMaxPb = 4;
constexpr size_t kLzmaFieldHeaderSize = 18;
constexpr uint32_t kLzmaMaxFieldBytes = uint32_t(16) << 20;
constexpr uint8_t kLzmaSlicedFlag = 0x80;  // in the filter byte
constexpr uint32_t kLzmaMaxSlices = 64;
constexpr uint32_t kLzmaSliceAlign = 16;
constexpr size_t kLzmaSliceEntrySize = 8;
constexpr uint32_t kLzmaMinSlicePacked = 5;  // the range coder's start bytes

enum class BranchFilter : uint8_t {
  kNone = 0,
  kX86 = 1,        // relative call and jump targets (E8, E9) made absolute
  kX64 = 2,        // the same, and RIP-relative operands of common x64 instructions
  kX64Fields = 3,  // x64 forms, their fields packed in streams of their own
};
constexpr uint8_t kBranchFilterCount = 4;

enum class BlockKind { kUnknown, kJc, kLzma, kLzmaGroup };

// The kind of a stored block from its first two bytes.
BlockKind BlockKindOf(const uint8_t* block, size_t size);

struct LzmaBlockHeader {
  bool group = false;
  uint32_t unpackedSize = 0;
  uint32_t checksum = 0;
  uint8_t props[kLzmaPropsSize] = {};
  unsigned lc = 0, lp = 0, pb = 0;
  uint32_t dictionarySize = 0;
  BranchFilter filter = BranchFilter::kNone;
  bool sliced = false;                       // a slice table precedes the (code) stream
  uint32_t memberCount = 0;                  // groups only
  const uint8_t* memberChecksums = nullptr;  // groups only: memberCount u32 in the block
  size_t streamOffset = 0;                   // where the LZMA stream begins in the block
};

// The coder's properties byte, (pb * 5 + lp) * 9 + lc, within the bounds above.
bool LzmaPropsByteInBounds(uint8_t props);

// Reads and checks a "QZ" or "QG" header, member table included, against the
// bounds above; false when the block is too short for it, is another kind,
// or breaks a bound. Reads nothing outside block[0, size).
bool ReadLzmaBlockHeader(const uint8_t* block, size_t size, LzmaBlockHeader* header);

// The n-th member checksum of a group header (n < memberCount).
uint32_t LzmaMemberChecksum(const LzmaBlockHeader& header, uint32_t n);

// Decodes a whole single-file block ("QZ") into out, undoes its filter and
// checks its checksum. Returns the unpacked size, or 0 when the block is
// damaged in any way (header, stream, size, checksum) or outCapacity is short
// of its unpacked size. Nothing outside block[0, blockSize) is read and
// nothing outside out[0, outCapacity) is written; the output window is `out`
// itself, so only the coder's probability tables are allocated.
uint32_t UnpackLzmaBlock(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outCapacity);

}  // namespace qv
