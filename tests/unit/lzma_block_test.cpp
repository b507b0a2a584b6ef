// LZMA blocks: packing and unpacking whole, in a stream piece by piece, as
// solid groups; headers outside the readers' bounds; damaged blocks; and the
// running checksum that the streams are checked with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "package/block_format.h"
#include "package/lzma_block_format.h"
#include "package/lzma_block_packer.h"
#include "package/lzma_slice_encoder.h"
#include "package/lzma_stream_decoder.h"
#include "package/package_format.h"
#include "package/running_checksum.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A fixed seed gives the same bytes on every run, and only the low byte of each draw is kept, so
// the data hardly compresses.
Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Text with repeats, as program files and documents have.
Bytes Repetitive(size_t n) {
  // Line numbers cycle through 97 values, so the text repeats every 97 lines. The resize cuts the
  // last line so the size is exactly n.
  Bytes out;
  for (size_t i = 0; out.size() < n; ++i) {
    const std::string line = "line " + std::to_string(i % 97) + ": the quick brown fox jumps\r\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(n);
  return out;
}

// Decodes a block through the stream decoder, reading `piece` bytes at a time.
bool StreamDecode(const Bytes& block, size_t inputStep, size_t piece, Bytes* out) {
  LzmaBlockHeader header;
  if (!ReadLzmaBlockHeader(block.data(), block.size(), &header)) return false;
  // The input holds only the bytes after the header, read with a step of inputStep bytes.
  MemoryStreamInput input(block.data() + header.streamOffset, block.size() - header.streamOffset, inputStep);
  LzmaStreamDecoder decoder;
  // Begin gets the header and the count of stream bytes, which is the block size less the header's
  // stream offset. A failing Begin counts as a failed decode.
  if (!decoder.Begin(header, input, block.size() - header.streamOffset)) return false;
  // The output is sized from the header, so a header that names more bytes than the stream holds
  // makes the decode fail.
  out->assign(header.unpackedSize, 0);
  // The last read may be shorter than the others. For example, 100000 bytes in pieces of 7 take
  // 14285 reads of 7 and one read of 5.
  for (size_t at = 0; at < out->size();) {
    const size_t n = std::min(piece, out->size() - at);
    if (!decoder.Read(out->data() + at, n)) return false;
    at += n;
  }
  // Besides having read every byte, the decoder must be at its end, and a nonzero header checksum
  // must equal the checksum of the output. A checksum of 0 is taken as none, as it is for very
  // short data.
  return decoder.AtEnd() && (header.checksum == 0 || BlockChecksum(out->data(), out->size()) == header.checksum);
}

// One round trip: the data, plus the packing level and branch filter to pack it with.
struct RoundTripCase {
  const char* name;
  Bytes data;
  int level;
  BranchFilter filter;
};

TEST(LzmaBlock, RoundTripsWholeAndInPieces) {
  Bytes calls;  // x86 calls and RIP-relative loads among other bytes
  // The 19-byte groups differ only in the bytes taken from i, and 3000 groups make 57000 bytes.
  for (int i = 0; i < 3000; ++i) {
    const uint8_t code[] = {0xE8, uint8_t(i), 0x10, 0x00, 0x00, 0x48, 0x8B, 0x05, uint8_t(i * 7), 0x20, 0x00,
                            0x00, 0xFF,       0x15, 0x00, 0x30, 0x00, 0x00, 0x90};
    calls.insert(calls.end(), code, code + sizeof code);
  }
  // Dropping the last 16 bytes leaves 56984 = 2999 × 19 + 3, so the final group is cut after three
  // bytes. The filters must still round-trip this partial instruction at the end.
  const RoundTripCase cases[] = {
      {"one byte", Text("x"), 9, BranchFilter::kNone},
      {"three bytes (no checksum)", Text("abc"), 1, BranchFilter::kNone},
      {"text, level 1", Repetitive(100000), 1, BranchFilter::kNone},
      {"text, level 9", Repetitive(100000), 9, BranchFilter::kNone},
      {"random", Random(70000, 7), 6, BranchFilter::kNone},
      {"code, x86 filter", calls, 6, BranchFilter::kX86},
      {"code, x64 filter", calls, 6, BranchFilter::kX64},
      {"code ending in a cut call, x64", Bytes(calls.begin(), calls.end() - 16), 6, BranchFilter::kX64},
      {"code, x64 fields apart", calls, 6, BranchFilter::kX64Fields},
      {"code ending in a cut call, fields apart", Bytes(calls.begin(), calls.end() - 16), 9, BranchFilter::kX64Fields},
      {"text, fields apart (no fields)", Repetitive(100000), 6, BranchFilter::kX64Fields},
      {"larger than a stream buffer", Repetitive(300000), 5, BranchFilter::kX86},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is packed once, then decoded whole and also through the stream decoder with
    // several input steps and output pieces.
    const Bytes block = PackLzmaBlock(c.data.data(), c.data.size(), LzmaPackSettings{c.level, c.filter});
    ASSERT_GE(block.size(), kLzmaBlockHeaderSize);
    EXPECT_EQ(BlockKindOf(block.data(), block.size()), BlockKind::kLzma);
    EXPECT_EQ(block[kLzmaFilterOffset], static_cast<uint8_t>(c.filter));
    Bytes out(c.data.size());
    // UnpackLzmaBlock returns the count of bytes written, which equals the data size on success.
    EXPECT_EQ(UnpackLzmaBlock(block.data(), block.size(), out.data(), out.size()), c.data.size());
    EXPECT_EQ(out, c.data);
    for (size_t step : {size_t(1), size_t(3), size_t(65536)}) {
      for (size_t piece : {size_t(1), size_t(7), size_t(100000)}) {
        // Single-byte input steps are run only on data of at most 20000 bytes.
        if (step == 1 && c.data.size() > 20000) continue;  // slow and says nothing new
        Bytes streamed;
        EXPECT_TRUE(StreamDecode(block, step, piece, &streamed)) << "input step " << step << ", piece " << piece;
        EXPECT_EQ(streamed, c.data) << "input step " << step << ", piece " << piece;
      }
    }
  }
}

// Empty input makes no block. A group whose sizes add up to 5 for 6 bytes of data is refused with
// an empty result.
TEST(LzmaBlock, NothingToPackMakesNoBlock) {
  EXPECT_TRUE(PackLzmaBlock(nullptr, 0, LzmaPackSettings()).empty());
  EXPECT_TRUE(PackLzmaGroup(nullptr, 0, {}, LzmaPackSettings()).empty());
  const Bytes data = Text("abcdef");
  EXPECT_TRUE(PackLzmaGroup(data.data(), data.size(), {2, 3}, LzmaPackSettings()).empty());  // sizes short of the data
}

TEST(LzmaBlock, TheFilterPaysOnCallsToTheSameFunctions) {
  // Calls from ever-changing places to a few functions: relative targets all
  // differ, absolute ones repeat.
  Bytes code;
  std::mt19937 rng(1);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t target = 0x1000 + 0x40 * (rng() % 16);
    // rel is counted from the end of the five-byte call, so the same target gives a new rel at
    // every position.
    const uint32_t rel = target - static_cast<uint32_t>(code.size() + 5);
    const uint8_t call[] = {0xE8, uint8_t(rel), uint8_t(rel >> 8), uint8_t(rel >> 16), uint8_t(rel >> 24), 0x90, 0x90};
    // The last filler byte is dropped at random, so the calls do not fall at a fixed stride.
    code.insert(code.end(), call, call + sizeof call - rng() % 2);
  }
  const size_t plain = PackLzmaBlock(code.data(), code.size(), LzmaPackSettings{6, BranchFilter::kNone}).size();
  const size_t filtered = PackLzmaBlock(code.data(), code.size(), LzmaPackSettings{6, BranchFilter::kX86}).size();
  // The filtered block must come out under half the size of the plain one.
  EXPECT_LT(filtered * 2, plain) << "plain " << plain << ", filtered " << filtered;
}

TEST(LzmaBlock, GroupsKeepEachFilesChecksum) {
  const Bytes a = Repetitive(5000), b = Text("short"), c = Repetitive(20000), d = Text("xy");
  Bytes all;
  for (const Bytes* part : {&a, &b, &c, &d}) all.insert(all.end(), part->begin(), part->end());
  const std::vector<uint32_t> sizes = {5000, 5, 20000, 2};
  // The four members add up to 25007 bytes. The group header holds one checksum over all of them
  // and one checksum per member.
  const Bytes block = PackLzmaGroup(all.data(), all.size(), sizes, LzmaPackSettings{9, BranchFilter::kX86});
  LzmaBlockHeader header;
  ASSERT_TRUE(ReadLzmaBlockHeader(block.data(), block.size(), &header));
  EXPECT_TRUE(header.group);
  EXPECT_EQ(BlockKindOf(block.data(), block.size()), BlockKind::kLzmaGroup);
  ASSERT_EQ(header.memberCount, 4u);
  EXPECT_EQ(header.unpackedSize, all.size());
  EXPECT_EQ(header.checksum, BlockChecksum(all.data(), all.size()));
  EXPECT_EQ(LzmaMemberChecksum(header, 0), BlockChecksum(a.data(), a.size()));
  EXPECT_EQ(LzmaMemberChecksum(header, 2), BlockChecksum(c.data(), c.size()));
  EXPECT_EQ(LzmaMemberChecksum(header, 3), 0u);  // two bytes: not checked
  EXPECT_EQ(LzmaMemberChecksum(header, 4), 0u);  // beyond the table
  Bytes out;
  EXPECT_TRUE(StreamDecode(block, 100, 3, &out));
  EXPECT_EQ(out, all);
  // A group is not a single file's block.
  Bytes area(all.size());
  EXPECT_EQ(UnpackLzmaBlock(block.data(), block.size(), area.data(), area.size()), 0u);
}

TEST(LzmaBlock, HeadersOutsideTheBoundsAreRefused) {
  const Bytes data = Repetitive(4000);
  const Bytes good = PackLzmaBlock(data.data(), data.size(), LzmaPackSettings{6, BranchFilter::kNone});
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
  };
  // The properties byte is (pb × 5 + lp) × 9 + lc. So 5 gives lc 5, 21 gives lc 3 with lp 2, and
  // 225 = 5 × 45 gives pb 5, each outside the accepted bounds.
  const Case cases[] = {
      {"other magic", 1, 'X'},
      {"lc 5 (lc + lp > 4)", kLzmaPropsOffset, 5},
      {"lc 3, lp 2", kLzmaPropsOffset, (0 * 5 + 2) * 9 + 3},
      {"properties byte beyond pb 4", kLzmaPropsOffset, 225},
      {"dictionary of 128 MiB", kLzmaPropsOffset + 4, 0x08},
      {"filter 4", kLzmaFilterOffset, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    bad[c.offset] = c.value;
    LzmaBlockHeader header;
    EXPECT_FALSE(ReadLzmaBlockHeader(bad.data(), bad.size(), &header));
    Bytes out(data.size());
    // Any header that ReadLzmaBlockHeader refuses also makes UnpackLzmaBlock return 0.
    EXPECT_EQ(UnpackLzmaBlock(bad.data(), bad.size(), out.data(), out.size()), 0u);
  }
  LzmaBlockHeader header;
  // Every length short of kLzmaBlockHeaderSize, 0 included, is refused.
  for (size_t cut = 0; cut < kLzmaBlockHeaderSize; ++cut) {
    EXPECT_FALSE(ReadLzmaBlockHeader(good.data(), cut, &header)) << "cut to " << cut;
  }
  // A group whose member table runs past the block.
  Bytes group = {
      kLzmaBlockMagic0, kLzmaGroupMagic1, 4, 0, 0, 0, 0, 0, 0, 0, 0x5D, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1};
  // The 24 bytes end four bytes short of the member table. After the insert the table is complete,
  // and the stream begins at byte 28, which is the block's own length.
  EXPECT_FALSE(ReadLzmaBlockHeader(group.data(), group.size(), &header));
  group.insert(group.end(), {2, 2, 2, 2});
  EXPECT_TRUE(ReadLzmaBlockHeader(group.data(), group.size(), &header));
  EXPECT_EQ(header.streamOffset, 28u);
}

TEST(LzmaBlock, DamageIsFoundAndNothingIsWrittenBeyondTheArea) {
  const Bytes data = Repetitive(50000);
  const Bytes good = PackLzmaBlock(data.data(), data.size(), LzmaPackSettings{6, BranchFilter::kX86});
  // The area gets 16 guard bytes of 0xCC beyond capacity, so any change to them shows a write past
  // the area it was given.
  auto unpack = [&](const Bytes& block, size_t capacity) {
    Bytes area(capacity + 16, 0xCC);
    const uint32_t n = UnpackLzmaBlock(block.data(), block.size(), area.data(), capacity);
    for (size_t i = capacity; i < area.size(); ++i) EXPECT_EQ(area[i], 0xCC) << "written past the area at " << i;
    return n;
  };
  EXPECT_EQ(unpack(good, data.size()), data.size());
  // An area one byte short yields 0, not a partial unpack.
  EXPECT_EQ(unpack(good, data.size() - 1), 0u) << "an area short of the size";

  Bytes checksum = good;
  // Flipping the lowest bit of the stored checksum is enough to fail the unpack.
  checksum[kBlockChecksumOffset] ^= 1;
  EXPECT_EQ(unpack(checksum, data.size()), 0u);

  Bytes larger = good;  // the header says one byte more than the stream holds
  StoreLe32(larger.data() + kBlockUnpackedSizeOffset, static_cast<uint32_t>(data.size() + 1));
  EXPECT_EQ(unpack(larger, data.size() + 1), 0u);
  Bytes stream;
  // When one byte more is claimed, the stream decode fails as well, instead of padding the output.
  EXPECT_FALSE(StreamDecode(larger, 4096, 4096, &stream));

  Bytes smaller = good;  // fewer bytes: the checksum no longer matches
  StoreLe32(smaller.data() + kBlockUnpackedSizeOffset, static_cast<uint32_t>(data.size() - 1));
  EXPECT_EQ(unpack(smaller, data.size()), 0u);

  // Half the block is cut away, and both readers must fail.
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  EXPECT_EQ(unpack(truncated, data.size()), 0u);
  EXPECT_FALSE(StreamDecode(truncated, 1000, 1000, &stream));

  Bytes flipped = good;
  // A single bit is flipped in the middle of the packed stream.
  flipped[good.size() / 2] ^= 0x10;
  EXPECT_EQ(unpack(flipped, data.size()), 0u);
  EXPECT_FALSE(StreamDecode(flipped, 1000, 1000, &stream));

  Bytes overlong = good;  // bytes after the stream change nothing
  overlong.insert(overlong.end(), 100, 0xAB);
  // Bytes after the stream are ignored by UnpackLzmaBlock.
  EXPECT_EQ(unpack(overlong, data.size()), data.size());
}

// x64 code whose fields go to streams of their own: calls, conditional jumps
// and RIP-relative loads among other bytes.
Bytes X64Code(int count) {
  Bytes code;
  for (int i = 0; i < count; ++i) {
    // Each 25-byte form has two fields of each kind, so count forms give count × 2 × 4 bytes of
    // targets and the same of addresses.
    const uint8_t form[] = {0xE8, uint8_t(i), 0x10, 0x00, 0x00, 0x48, 0x8B, 0x05, uint8_t(i * 7),
                            0x20, 0x00,       0x00, 0x0F, 0x84, 0x10, 0x00, 0x00, 0x00,
                            0xFF, 0x15,       0x00, 0x30, 0x00, 0x00, 0x90};
    code.insert(code.end(), form, form + sizeof form);
  }
  return code;
}

TEST(LzmaBlock, DamagedFieldStreamsAreFound) {
  const Bytes data = X64Code(2000);
  const Bytes good = PackLzmaBlock(data.data(), data.size(), LzmaPackSettings{6, BranchFilter::kX64Fields});
  LzmaBlockHeader header;
  ASSERT_TRUE(ReadLzmaBlockHeader(good.data(), good.size(), &header));
  ASSERT_EQ(header.filter, BranchFilter::kX64Fields);
  // The field header holds the targets' size at at and their stored size at at + 4. The addresses'
  // size is at at + 9 and their stored size at at + 13. The targets' stored stream follows the
  // kLzmaFieldHeaderSize bytes of header.
  const size_t at = header.streamOffset;  // the field streams' sizes
  const uint32_t targets = LoadLe32(good.data() + at), targetsStored = LoadLe32(good.data() + at + 4);
  const uint32_t addresses = LoadLe32(good.data() + at + 9);
  ASSERT_EQ(targets, 2000u * 2 * 4) << "a call and a conditional jump each time";
  ASSERT_EQ(addresses, 2000u * 2 * 4) << "a RIP-relative load and a call through a pointer each time";
  Bytes out;
  ASSERT_TRUE(StreamDecode(good, 4096, 4096, &out));
  ASSERT_EQ(out, data);

  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
    bool byte;  // one byte rather than a u32
  };
  // Byte cases are XORed into the byte already there, not stored: 225 and 0x5A flip its bits.
  // targets + 1 is no whole number of 4-byte fields, and targets ± 4 disagrees with the fields the
  // code holds.
  const Case cases[] = {
      {"targets not whole fields", at, targets + 1, false},
      {"one field fewer than the code needs", at, targets - 4, false},
      {"one field more than the code uses", at, targets + 4, false},
      {"fields larger than the block", at, header.unpackedSize + 4, false},
      {"fields beyond the readers' bound", at, kLzmaMaxFieldBytes + 4, false},
      {"targets' stored size short", at + 4, targetsStored - 3, false},
      {"targets' stored size past the block", at + 4, 0x7FFFFFFF, false},
      {"addresses' properties out of bounds", at + 17, 225, true},
      {"a byte of the targets' stream", at + kLzmaFieldHeaderSize + targetsStored / 2, 0x5A, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    if (c.byte) {
      bad[c.offset] ^= static_cast<uint8_t>(c.value);
    } else {
      StoreLe32(bad.data() + c.offset, c.value);
    }
    Bytes area(data.size());
    // Every damage must make both the whole unpack and the stream decode fail.
    EXPECT_EQ(UnpackLzmaBlock(bad.data(), bad.size(), area.data(), area.size()), 0u);
    EXPECT_FALSE(StreamDecode(bad, 1000, 777, &out));
  }
}

TEST(LzmaBlock, FieldsBeyondTheReadersBoundKeepTheFilterInPlace) {
  // 4.3 million calls: 17.2 MB of fields, more than a reader holds.
  const uint8_t call[] = {0xE8, 0, 0, 0, 0};
  Bytes code;
  code.reserve(5 * 4300000);
  for (int i = 0; i < 4300000; ++i) code.insert(code.end(), call, call + sizeof call);
  // The 21.5 MB of code carry 4.3 million four-byte targets. The packer then records kX64 in the
  // filter byte instead of kX64Fields, and the block still unpacks.
  const Bytes block = PackLzmaBlock(code.data(), code.size(), LzmaPackSettings{1, BranchFilter::kX64Fields});
  ASSERT_GT(block.size(), kLzmaBlockHeaderSize);
  EXPECT_EQ(block[kLzmaFilterOffset], static_cast<uint8_t>(BranchFilter::kX64));
  Bytes out(code.size());
  EXPECT_EQ(UnpackLzmaBlock(block.data(), block.size(), out.data(), out.size()), code.size());
  EXPECT_TRUE(out == code);
}

// Where a sliced block's slice table begins: after the header (and the
// member checksums), or after the two field streams.
size_t SliceTableOffset(const Bytes& block) {
  LzmaBlockHeader header;
  if (!ReadLzmaBlockHeader(block.data(), block.size(), &header)) return 0;
  size_t at = header.streamOffset;
  if (header.filter == BranchFilter::kX64Fields) {
    // The field header is followed by both stored streams, whose sizes sit at +4 and +13 within
    // it.
    at += kLzmaFieldHeaderSize + LoadLe32(block.data() + at + 4) + LoadLe32(block.data() + at + 13);
  }
  return at;
}

struct SlicedCase {
  const char* name;
  Bytes data;
  std::vector<uint32_t> members;  // empty: a single file's block
  LzmaPackSettings settings;
};

// Passing -1 for lc, lp or pb leaves the choice to the packer. The round-trip test checks the
// header's values only when lc is 0 or more.
LzmaPackSettings Sliced(int level, unsigned slices, uint32_t minSlice, BranchFilter filter = BranchFilter::kNone,
                        int lc = -1, int lp = -1, int pb = -1) {
  LzmaPackSettings settings{level, filter};
  settings.slices = slices;
  settings.minSliceBytes = minSlice;
  settings.lc = lc;
  settings.lp = lp;
  settings.pb = pb;
  return settings;
}

// Records of 12 bytes with a counter: data for which lp and pb matter.
Bytes Records(size_t n) {
  Bytes out;
  for (uint32_t i = 0; out.size() < n; ++i) {
    // The first two bytes are the counter, low byte first, and the eighth byte cycles through
    // seven digits. The other bytes are fixed.
    const uint8_t record[] = {uint8_t(i), uint8_t(i >> 8), 0, 0, 'r', 'e', 'c', uint8_t('0' + i % 7), 1, 2, 3, 4};
    out.insert(out.end(), record, record + sizeof record);
  }
  out.resize(n);
  return out;
}

TEST(LzmaBlock, SlicedBlocksRoundTrip) {
  // Builds that cannot slice skip the sliced tests.
  if (!LzmaSlicesAvailable()) GTEST_SKIP() << "this build packs every stream whole";
  const Bytes code = X64Code(6000);
  const SlicedCase cases[] = {
      {"text, two slices", Repetitive(200000), {}, Sliced(6, 2, 4096)},
      {"text, level 9, five slices", Repetitive(200000), {}, Sliced(9, 5, 4096)},
      {"random, three slices", Random(150000, 5), {}, Sliced(5, 3, 4096)},
      // Level 1's dictionary (64 KiB) is shorter than the bytes before the
      // later slices: their history is the window, not all that came before.
      {"dictionary shorter than the history", Repetitive(400000), {}, Sliced(1, 4, 4096)},
      {"records, lc 0 lp 2 pb 2", Records(120000), {}, Sliced(6, 3, 4096, BranchFilter::kNone, 0, 2, 2)},
      {"records, lc 1 lp 3 pb 4", Records(120000), {}, Sliced(6, 3, 4096, BranchFilter::kNone, 1, 3, 4)},
      {"records, lc 4 lp 0 pb 0", Records(120000), {}, Sliced(9, 2, 4096, BranchFilter::kNone, 4, 0, 0)},
      {"code, x86 filter", code, {}, Sliced(6, 2, 4096, BranchFilter::kX86)},
      {"code, x64 filter", code, {}, Sliced(6, 3, 4096, BranchFilter::kX64)},
      {"code, x64 fields apart", code, {}, Sliced(6, 2, 4096, BranchFilter::kX64Fields)},
      {"code, fields apart, lc 0 lp 1 pb 3", code, {}, Sliced(6, 2, 4096, BranchFilter::kX64Fields, 0, 1, 3)},
      // Group members of odd sizes: the slice boundaries fall inside them.
      {"group, boundary inside a file", Repetitive(100003), {33333, 7, 40000, 26663}, Sliced(6, 2, 4096)},
      {"group, fields apart",
       code,
       {50001, uint32_t(code.size() - 50001)},
       Sliced(9, 3, 4096, BranchFilter::kX64Fields)},
  };
  for (const SlicedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-empty member list packs a group, which is checked through the stream decoder only.
    const bool group = !c.members.empty();
    const Bytes block = group ? PackLzmaGroup(c.data.data(), c.data.size(), c.members, c.settings)
                              : PackLzmaBlock(c.data.data(), c.data.size(), c.settings);
    ASSERT_GT(block.size(), kLzmaBlockHeaderSize);
    LzmaBlockHeader header;
    ASSERT_TRUE(ReadLzmaBlockHeader(block.data(), block.size(), &header));
    ASSERT_TRUE(header.sliced);
    EXPECT_EQ(header.filter, c.settings.filter);
    if (c.settings.lc >= 0) {
      EXPECT_EQ(header.lc, unsigned(c.settings.lc));
      EXPECT_EQ(header.lp, unsigned(c.settings.lp));
      EXPECT_EQ(header.pb, unsigned(c.settings.pb));
    }
    const size_t table = SliceTableOffset(block);
    // The slice table starts with the slice count, which must lie between 2 and the number of
    // slices asked for. Then come eight bytes per slice: the unpacked size, then the packed size.
    const uint32_t count = LoadLe32(block.data() + table);
    EXPECT_GE(count, 2u);
    EXPECT_LE(count, c.settings.slices);
    if (group) {
      // A boundary strictly inside a member file.
      const uint32_t first = LoadLe32(block.data() + table + 4);
      uint64_t end = 0;
      bool inside = false;
      for (uint32_t size : c.members) {
        // A boundary at end lies between members, so the test requires end < first < end + size.
        // With members of 33333, 7, 40000 and 26663 bytes, a first slice of 50000 bytes would fall
        // inside the third member.
        inside = inside || (end < first && first < end + size);
        end += size;
      }
      EXPECT_TRUE(inside) << "first slice of " << first << " bytes";
    } else {
      Bytes out(c.data.size());
      EXPECT_EQ(UnpackLzmaBlock(block.data(), block.size(), out.data(), out.size()), c.data.size());
      EXPECT_TRUE(out == c.data);
    }
    // Every sliced block must also decode as a stream with odd input steps and pieces.
    for (size_t step : {size_t(5), size_t(65536)}) {
      for (size_t piece : {size_t(13), size_t(100000)}) {
        Bytes streamed;
        EXPECT_TRUE(StreamDecode(block, step, piece, &streamed)) << "input step " << step << ", piece " << piece;
        EXPECT_TRUE(streamed == c.data) << "input step " << step << ", piece " << piece;
      }
    }
  }
}

TEST(LzmaBlock, LaterSlicesMatchTheBytesBeforeThem) {
  if (!LzmaSlicesAvailable()) GTEST_SKIP() << "this build packs every stream whole";
  // Random bytes twice: the second slice is all one match into the first.
  Bytes half = Random(64 * 1024, 9), twice = half;
  twice.insert(twice.end(), half.begin(), half.end());
  const Bytes whole = PackLzmaBlock(twice.data(), twice.size(), LzmaPackSettings{6});
  const Bytes sliced = PackLzmaBlock(twice.data(), twice.size(), Sliced(6, 2, 4096));
  ASSERT_TRUE(sliced[kLzmaFilterOffset] & kLzmaSlicedFlag);
  // Random data keeps the first slice about its own size. The bound of 65536 + 3276 bytes holds
  // only if the second slice refers back into the first.
  EXPECT_LT(sliced.size(), half.size() + half.size() / 20) << "one stream: " << whole.size();
  Bytes out(twice.size());
  EXPECT_EQ(UnpackLzmaBlock(sliced.data(), sliced.size(), out.data(), out.size()), twice.size());
  EXPECT_TRUE(out == twice);
}

TEST(LzmaBlock, StreamsTooSmallForTwoSlicesKeepTheirBytes) {
  const Bytes data = Repetitive(100000);
  const Bytes whole = PackLzmaBlock(data.data(), data.size(), LzmaPackSettings{9});
  for (unsigned slices : {2u, 8u}) {
    // 100000 bytes cannot hold two slices of 50001. The result must then equal the unsliced block
    // byte for byte.
    EXPECT_EQ(PackLzmaBlock(data.data(), data.size(), Sliced(9, slices, kLzmaMinSliceBytes)), whole) << slices;
    EXPECT_EQ(PackLzmaBlock(data.data(), data.size(), Sliced(9, slices, 50001)), whole) << slices;
  }
  EXPECT_FALSE(whole[kLzmaFilterOffset] & kLzmaSlicedFlag);
}

TEST(LzmaBlock, SlicePlans) {
  struct Case {
    uint64_t size;
    unsigned slices;
    uint32_t minSlice;
    std::vector<uint32_t> expected;
  };
  // For 1000 bytes in two slices, 500 rounded down to the alignment gives 496, and the last slice
  // takes the other 504. In three slices, 333 becomes 320 twice and the rest is 360. The 500-byte
  // minimum allows 1000 bytes in two slices but not 999, and 48 bytes in eight slices give three
  // slices of 16.
  const Case cases[] = {
      {1000, 1, 16, {1000}},
      {1000, 2, 16, {496, 504}},
      {1000, 3, 16, {320, 320, 360}},
      {1000, 2, 500, {496, 504}},
      {999, 2, 500, {999}},                // two slices of 500 do not fit
      {100, 0, 16, {100}},                 // no threads asked: one stream
      {48, 8, 1, {16, 16, 16}},            // no slice under the alignment
      {uint64_t(1) << 20, 100, 1024, {}},  // at most kLzmaMaxSlices slices
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in " + std::to_string(c.slices));
    const std::vector<uint32_t> plan = LzmaSlicePlan(c.size, c.slices, c.minSlice);
    if (!c.expected.empty()) {
      EXPECT_EQ(plan, c.expected);
    }
    EXPECT_LE(plan.size(), kLzmaMaxSlices);
    uint64_t total = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
      total += plan[i];
      if (i + 1 < plan.size()) {
        // Only the slices before the last must be aligned. The last takes what is left, and all of
        // them add up to the size.
        EXPECT_EQ(plan[i] % kLzmaSliceAlign, 0u);
      }
    }
    EXPECT_EQ(total, c.size);
  }
  // One MiB in 100 slices of at least 1024 bytes is cut back to kLzmaMaxSlices.
  EXPECT_EQ(LzmaSlicePlan(uint64_t(1) << 20, 100, 1024).size(), kLzmaMaxSlices);
}

TEST(LzmaBlock, DamagedSliceTablesAreFound) {
  if (!LzmaSlicesAvailable()) GTEST_SKIP() << "this build packs every stream whole";
  const Bytes data = Repetitive(100000);
  const Bytes good = PackLzmaBlock(data.data(), data.size(), Sliced(6, 3, 4096, BranchFilter::kX86));
  const size_t table = SliceTableOffset(good);
  ASSERT_EQ(LoadLe32(good.data() + table), 3u);
  const uint32_t firstSize = LoadLe32(good.data() + table + 4), firstPacked = LoadLe32(good.data() + table + 8);
  const uint32_t lastPacked = LoadLe32(good.data() + table + 4 + 2 * 8 + 4);
  // With three slices, the count sits at table and the size and packed-size pairs at table + 4, +
  // 12 and + 20. The packed streams begin right after the table.
  const size_t streams = table + 4 + 3 * 8;
  Bytes out;
  ASSERT_TRUE(StreamDecode(good, 4096, 4096, &out));
  ASSERT_EQ(out, data);

  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  // The modulo case sets the first size to 0xFFFFFFF0 and adds firstSize + 16 to the second, so a
  // 32-bit sum still equals the total while the true sum exceeds 32 bits. The alignment and
  // empty-slice cases keep the total unchanged, so they test only the rule they break.
  const Case cases[] = {
      {"one slice", [&](Bytes& b) { StoreLe32(b.data() + table, 1); }},
      {"no slices", [&](Bytes& b) { StoreLe32(b.data() + table, 0); }},
      {"more slices than the bound", [&](Bytes& b) { StoreLe32(b.data() + table, kLzmaMaxSlices + 1); }},
      {"more slices than the table holds", [&](Bytes& b) { StoreLe32(b.data() + table, 4); }},
      {"a huge slice count", [&](Bytes& b) { StoreLe32(b.data() + table, 0xFFFFFFFFu); }},
      {"sizes adding up to more", [&](Bytes& b) { StoreLe32(b.data() + table + 4, firstSize + 16); }},
      {"sizes adding up to less", [&](Bytes& b) { StoreLe32(b.data() + table + 4, firstSize - 16); }},
      {"sizes adding up only modulo 2^32",
       [&](Bytes& b) {
         StoreLe32(b.data() + table + 4, 0xFFFFFFF0u);
         StoreLe32(b.data() + table + 12, LoadLe32(b.data() + table + 12) + firstSize + 16);
       }},
      {"a slice not on the alignment",
       [&](Bytes& b) {
         StoreLe32(b.data() + table + 4, firstSize + 1);
         StoreLe32(b.data() + table + 12, LoadLe32(b.data() + table + 12) - 1);
       }},
      {"an empty slice",
       [&](Bytes& b) {
         StoreLe32(b.data() + table + 12, LoadLe32(b.data() + table + 12) + firstSize);
         StoreLe32(b.data() + table + 4, 0);
       }},
      {"a packed size beyond the block",
       [&](Bytes& b) { StoreLe32(b.data() + table + 4 + 2 * 8 + 4, lastPacked + 1); }},
      {"a huge packed size", [&](Bytes& b) { StoreLe32(b.data() + table + 8, 0xFFFFFFFFu); }},
      {"a packed size under the coder's start", [&](Bytes& b) { StoreLe32(b.data() + table + 8, 4); }},
      {"the first slice's packed size one short", [&](Bytes& b) { StoreLe32(b.data() + table + 8, firstPacked - 1); }},
      {"the second slice's start byte", [&](Bytes& b) { b[streams + firstPacked] ^= 0x40; }},
      {"a byte inside the last slice", [&](Bytes& b) { b[b.size() - lastPacked / 2] ^= 0x21; }},
      {"cut inside the table", [&](Bytes& b) { b.resize(table + 10); }},
      {"cut inside the last slice", [&](Bytes& b) { b.resize(b.size() - lastPacked / 2); }},
      {"the flag on a block without slices",
       [&](Bytes& b) {
         b = PackLzmaBlock(data.data(), data.size(), LzmaPackSettings{6, BranchFilter::kX86});
         b[kLzmaFilterOffset] |= kLzmaSlicedFlag;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    c.damage(bad);
    Bytes area(data.size());
    EXPECT_EQ(UnpackLzmaBlock(bad.data(), bad.size(), area.data(), area.size()), 0u);
    EXPECT_FALSE(StreamDecode(bad, 1000, 777, &out));
  }
  // Bytes after the last slice change nothing.
  Bytes overlong = good;
  // Bytes after the last slice do not disturb the stream decoder.
  overlong.insert(overlong.end(), 50, 0xAB);
  EXPECT_TRUE(StreamDecode(overlong, 1000, 777, &out));
  EXPECT_EQ(out, data);
}

TEST(LzmaBlock, DictionaryFollowsTheLevelAndTheSize) {
  EXPECT_EQ(LzmaDictionaryFor(9, uint64_t(1) << 30), kLzmaMaxDictionary);
  EXPECT_EQ(LzmaDictionaryFor(6, uint64_t(1) << 30), uint32_t(32) << 20);
  EXPECT_EQ(LzmaDictionaryFor(1, uint64_t(1) << 30), uint32_t(1) << 16);
  // For 100000 bytes at level 9, the expected 1 << 17 (131072) is the first power of two not below
  // the size. A single byte gets kLzmaMinDictionary.
  EXPECT_EQ(LzmaDictionaryFor(9, 100000), uint32_t(1) << 17);
  EXPECT_EQ(LzmaDictionaryFor(9, 1), kLzmaMinDictionary);
}

TEST(RunningChecksum, EqualsTheWholeChecksumHoweverTheBytesArrive) {
  const Bytes data = Random(1000, 3);
  std::mt19937 rng(11);
  // The sizes include 0 and lie on either side of 4 and 8. Each trial splits them into random
  // pieces of 0 to 8 bytes, empty pieces included.
  for (size_t n : {0, 1, 3, 4, 5, 7, 8, 9, 13, 1000}) {
    for (int trial = 0; trial < 20; ++trial) {
      RunningChecksum sum;
      for (size_t at = 0; at < n;) {
        const size_t piece = std::min<size_t>(n - at, rng() % 9);
        sum.Add(data.data() + at, piece);
        at += piece;
      }
      EXPECT_EQ(sum.Value(), BlockChecksum(data.data(), n)) << n << " bytes, trial " << trial;
      EXPECT_EQ(sum.count(), n);
    }
  }
  // A fixed value for "abcde" ties both checksum functions to one definition, so a change made to
  // both at once is still caught.
  RunningChecksum known;
  known.Add(reinterpret_cast<const uint8_t*>("abcde"), 5);
  EXPECT_EQ(known.Value(), 0xD8C2CCC1u);
}

TEST(PackageFormat, GroupsHaveStoredBytesAndTheirFilesNone) {
  PackageEntry group;
  group.kind = kEntryGroup;
  group.unpackedSize = 100;
  // A group counts as stored packed even when its two sizes are equal.
  group.packedSize = 100;  // a group's bytes are a block even when the sizes agree
  EXPECT_TRUE(HasStoredBytes(group));
  EXPECT_TRUE(IsStoredPacked(group));
  EXPECT_EQ(StoredSize(group), 100u);
  PackageEntry member;
  member.kind = kEntryGroupMember;
  member.unpackedSize = 60;
  member.packedSize = 60;
  // A group member has no stored bytes of its own, so its stored size is 0.
  EXPECT_FALSE(HasStoredBytes(member));
  EXPECT_EQ(StoredSize(member), 0u);
}

}  // namespace
}  // namespace qv
