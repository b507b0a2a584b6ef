// Round trips through the package writer and reader: stand-alone and appended
// packages, plain and packed directories and entries, every entry kind.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "package/block_format.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package_test_blocks.h"

namespace qv {
namespace {

// Writes packages through PackageWriter into a VectorPackageSink and reads them back with
// ReadPackageDirectory over a MemoryPackageSource, comparing names, kinds, times, offsets and
// contents. Contents reach the writer in three ways: prepared by PrepareContents, either plain
// through Plain or offered for packing, or as hand-made literal blocks. The literal blocks let the
// packed paths be tested apart from the packer. ContentsOf finds an entry at dir.base plus its
// data offset and unpacks it when it is stored packed. The writer's refusals are checked too:
// contradicting sizes, growth past kMaxPackageSize, and an entry written in pieces that fails to
// match its declared size.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// With false, unlike the true used in the packing test, the contents are expected to stay as
// given.
StoredContents Plain(const std::vector<uint8_t>& data) {
  StoredContents stored;
  EXPECT_TRUE(PrepareContents(data.data(), data.size(), PackOptions(), false, &stored));
  return stored;
}

// The unpacked contents of an entry, taken from the package bytes by its offset.
std::vector<uint8_t> ContentsOf(const std::vector<uint8_t>& image, const PackageDirectory& dir,
                                const PackageEntry& entry) {
  // dir.base is where the package starts in the image: 0 when the whole file is read, the inner
  // package's start in the nested test. Offsets are therefore relative to that package.
  const uint8_t* stored = image.data() + dir.base + entry.dataOffset;
  // Plain entries are copied by their StoredSize. Packed entries are unpacked into a buffer of the
  // declared unpacked size, and UnpackBlock must fill that buffer exactly.
  if (!IsStoredPacked(entry)) return std::vector<uint8_t>(stored, stored + StoredSize(entry));
  std::vector<uint8_t> out(entry.unpackedSize);
  EXPECT_EQ(UnpackBlock(stored, entry.packedSize, out.data(), out.size()), entry.unpackedSize) << entry.name;
  return out;
}

struct Layout {
  size_t programLength;  // bytes in front of the package (0: stand-alone)
  bool packDirectory;    // the directory as a hand-made packed block
};

class PackageRoundTrip : public ::testing::TestWithParam<Layout> {};

TEST_P(PackageRoundTrip, EveryKindComesBackAsWritten) {
  const Layout layout = GetParam();
  // The program bytes in front are filled with 0x90, and the writer is told their length, so
  // stored data begins right after them.
  std::vector<uint8_t> image(layout.programLength, 0x90);
  VectorPackageSink sink(image);
  PackageWriter writer(sink, static_cast<uint32_t>(layout.programLength));

  const std::vector<uint8_t> readme = Bytes("Read me first.\r\n");
  const std::vector<uint8_t> tool(3000, 0x41);
  const std::vector<uint8_t> packedData = Bytes("a packed entry, stored as a block");
  const std::vector<uint8_t> packedBlock = test::LiteralBlock(packedData);

  ASSERT_TRUE(writer.AddFolder("docs", 1, 2));  // the writer adds the "\"
  // Both times exceed 32 bits, so the round trip shows that each 64-bit value comes back whole.
  ASSERT_TRUE(writer.AddFile("docs\\readme.txt", Plain(readme), 132000000000000000ull, 132000000010000000ull));
  ASSERT_TRUE(writer.AddFile("empty.txt", Plain({}), 5, 6));
  PackageEntry unknown;
  unknown.name = "future";
  unknown.kind = 7;
  unknown.unpackedSize = 1234;  // unknown kinds have no stored bytes whatever they say
  // No stored bytes are passed, yet the 1234 still counts toward the directory's total size below.
  ASSERT_TRUE(writer.AddRawEntry(unknown, nullptr, 0));
  ASSERT_TRUE(writer.AddFile("bin\\tool.exe", Plain(tool), 7, 8));
  StoredContents packed;
  // The block is stored as given. The writer is told only its unpacked size and that it is packed.
  packed.bytes = packedBlock;
  packed.unpackedSize = static_cast<uint32_t>(packedData.size());
  packed.packed = true;
  ASSERT_TRUE(writer.AddFile("packed.txt", packed, 9, 10));

  if (layout.packDirectory) {
    // The writer packs only when the packer saves bytes; a hand-made block
    // makes the packed-directory path independent of the packer's skill.
    std::vector<uint8_t> directory = EncodeDirectory(writer.entries());
    std::vector<uint8_t> block = test::LiteralBlock(directory);
    const uint32_t dataStart = static_cast<uint32_t>(layout.programLength);
    image.insert(image.end(), block.begin(), block.end());
    PackageTrailer trailer;
    trailer.directoryUnpackedSize = static_cast<uint32_t>(directory.size());
    trailer.directoryPackedSize = static_cast<uint32_t>(block.size());
    // With Layout{4097, true} the data start is an odd number.
    trailer.dataStart = dataStart;
    uint8_t bytes[kTrailerSize];
    EncodeTrailer(trailer, bytes);
    image.insert(image.end(), bytes, bytes + kTrailerSize);
  } else {
    ASSERT_TRUE(writer.Finish(false, PackOptions()));
  }

  MemoryPackageSource source(image.data(), image.size());
  PackageDirectory dir;
  ASSERT_EQ(ReadPackageDirectory(source, &dir), PackageStatus::kOk) << dir.problem;
  EXPECT_EQ(dir.directoryPacked, layout.packDirectory);
  EXPECT_EQ(dir.dataStart, layout.programLength);
  ASSERT_EQ(dir.entries.size(), 6u);
  EXPECT_EQ(dir.entries[0].name, "docs\\");
  EXPECT_EQ(dir.entries[0].kind, kEntryFolder);
  EXPECT_EQ(dir.entries[1].name, "docs\\readme.txt");
  EXPECT_EQ(dir.entries[1].creationTime, 132000000000000000ull);
  EXPECT_EQ(dir.entries[1].lastWriteTime, 132000000010000000ull);
  // The folder has no stored bytes, so the readme's data comes first, right after the program
  // bytes.
  EXPECT_EQ(dir.entries[1].dataOffset, layout.programLength);
  EXPECT_EQ(ContentsOf(image, dir, dir.entries[1]), readme);
  EXPECT_EQ(dir.entries[2].unpackedSize, 0u);
  EXPECT_EQ(dir.entries[3].kind, 7u);
  EXPECT_EQ(ContentsOf(image, dir, dir.entries[4]), tool);
  EXPECT_TRUE(IsStoredPacked(dir.entries[5]));
  EXPECT_EQ(ContentsOf(image, dir, dir.entries[5]), packedData);
  // The expected total is 16 + 3000 + 33 + 1234 = 4283. The unknown entry's claimed size counts
  // even though nothing of it is stored, and the empty file adds 0.
  EXPECT_EQ(dir.totalSize, readme.size() + tool.size() + packedData.size() + 1234);
  // Without groups the package keeps the original format's mark.
  EXPECT_FALSE(dir.groups);
  // The mark ends with 'k' in the last byte of the image.
  EXPECT_EQ(image.back(), 'k');
}

// A stand-alone package is tried with both a plain and a packed directory. Appended packages are
// tried with 4096 program bytes and a plain directory, and with 4097 and a packed one.
INSTANTIATE_TEST_SUITE_P(Layouts, PackageRoundTrip,
                         ::testing::Values(Layout{0, false}, Layout{0, true}, Layout{4096, false},
                                           Layout{4097, true}));

TEST(PackageWriter, EmptyPackageReadsAsNoEntries) {
  std::vector<uint8_t> image;
  VectorPackageSink sink(image);
  PackageWriter writer(sink, 0);
  ASSERT_TRUE(writer.Finish(true, PackOptions()));
  // With no entries, only the entry count and the trailer are written.
  EXPECT_EQ(image.size(), kEntryCountSize + kTrailerSize);
  MemoryPackageSource source(image.data(), image.size());
  PackageDirectory dir;
  ASSERT_EQ(ReadPackageDirectory(source, &dir), PackageStatus::kOk);
  EXPECT_TRUE(dir.entries.empty());
}

TEST(PackageWriter, PackingIsKeptOnlyWhenItPays) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool mayPack;   // whether a block smaller than the data is possible at all
    bool mustPack;  // whether any sound packer makes it smaller
  };
  // Noise from a linear congruential generator, keeping the top byte of each state. No packer is
  // required to shrink it.
  std::vector<uint8_t> noise(4096);
  uint32_t x = 12345;
  for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
  const Case cases[] = {
      {"one byte", {0x42}, false, false},
      {"three bytes", {1, 2, 3}, false, false},
      {"noise", noise, false, false},
      {"zeros", std::vector<uint8_t>(100000, 0), true, true},
  };
  for (const Case& c : cases) {
    StoredContents stored;
    ASSERT_TRUE(PrepareContents(c.data.data(), c.data.size(), PackOptions(), true, &stored)) << c.what;
    EXPECT_EQ(stored.unpackedSize, c.data.size()) << c.what;
    // A packer may decline any case, but the 100000 zeros must be packed.
    EXPECT_TRUE(stored.packed || !c.mustPack) << c.what;
    if (stored.packed) {
      EXPECT_TRUE(c.mayPack) << c.what;
      // A packed result is kept only when it is strictly smaller than the data. Otherwise the
      // plain bytes are stored unchanged.
      EXPECT_LT(stored.bytes.size(), c.data.size()) << c.what;
      std::vector<uint8_t> back(c.data.size());
      EXPECT_EQ(UnpackBlock(stored.bytes.data(), stored.bytes.size(), back.data(), back.size()), c.data.size());
      EXPECT_EQ(back, c.data) << c.what;
    } else {
      EXPECT_EQ(stored.bytes, c.data) << c.what;
    }
  }
}

TEST(PackageWriter, RefusesContentsWhoseSizesContradict) {
  std::vector<uint8_t> image;
  VectorPackageSink sink(image);
  PackageWriter writer(sink, 0);
  StoredContents lying;
  lying.bytes = Bytes("abc");
  lying.unpackedSize = 3;
  lying.packed = true;  // a "block" as long as its contents would read back as plain
  EXPECT_FALSE(writer.AddFile("x", lying, 0, 0));
  // A refusal leaves an error text behind.
  EXPECT_FALSE(writer.error().empty());
}

TEST(PackageWriter, RefusesToGrowPastTwoGibibytes) {
  std::vector<uint8_t> image;
  VectorPackageSink sink(image);
  // The writer starts 10 bytes below the limit, so 16 stored bytes would pass it. AddFile refuses,
  // and nothing reaches the sink.
  PackageWriter writer(sink, kMaxPackageSize - 10);
  std::vector<uint8_t> data(16, 1);
  EXPECT_FALSE(writer.AddFile("big", Plain(data), 0, 0));
  EXPECT_TRUE(image.empty());
}

TEST(PackageWriter, EntryWrittenInPiecesMatchesItsDeclaration) {
  std::vector<uint8_t> image;
  VectorPackageSink sink(image);
  PackageWriter writer(sink, 0);
  PackageEntry entry;
  entry.name = "pieces.bin";
  entry.unpackedSize = entry.packedSize = 6;
  ASSERT_TRUE(writer.BeginEntry(entry));
  // While an entry is open, any other entry is refused.
  EXPECT_FALSE(writer.AddFolder("not now", 0, 0));
  ASSERT_TRUE(writer.WriteStored(Bytes("abc").data(), 3));
  // A short EndEntry fails but leaves the entry open, so writing can go on.
  EXPECT_FALSE(writer.EndEntry());  // three bytes short
  ASSERT_TRUE(writer.WriteStored(Bytes("def").data(), 3));
  // A write that would pass the declared 6 bytes is refused whole, leaving the 6 already written
  // in place.
  EXPECT_FALSE(writer.WriteStored(Bytes("g").data(), 1));  // one too many
  ASSERT_TRUE(writer.EndEntry());
  ASSERT_TRUE(writer.Finish(false, PackOptions()));
  MemoryPackageSource source(image.data(), image.size());
  PackageDirectory dir;
  ASSERT_EQ(ReadPackageDirectory(source, &dir), PackageStatus::kOk);
  ASSERT_EQ(dir.entries.size(), 1u);
  EXPECT_EQ(ContentsOf(image, dir, dir.entries[0]), Bytes("abcdef"));
}

TEST(PackageReader, NestedPackageReadsFromItsOwnStart) {
  // A stand-alone package (data start 0) stored inside a larger file, as
  // setup.pck lies inside the installer's package.
  std::vector<uint8_t> inner;
  VectorPackageSink innerSink(inner);
  PackageWriter innerWriter(innerSink, 0);
  ASSERT_TRUE(innerWriter.AddFile("a.txt", Plain(Bytes("inner")), 0, 0));
  ASSERT_TRUE(innerWriter.Finish(false, PackOptions()));

  std::vector<uint8_t> outer(777, 0xCC);
  // The inner package starts 777 bytes in and is followed by 50 unrelated bytes, so neither the
  // file's start nor its end bounds it.
  const int64_t base = static_cast<int64_t>(outer.size());
  outer.insert(outer.end(), inner.begin(), inner.end());
  outer.insert(outer.end(), 50, 0xEE);

  MemoryPackageSource source(outer.data(), outer.size());
  PackageDirectory dir;
  // The reader gets the inner package's start and end. The inner data start of 0 then counts from
  // that start, and dir.base lets ContentsOf find the bytes in the outer image.
  ASSERT_EQ(ReadPackageDirectory(source, base, base + static_cast<int64_t>(inner.size()), &dir),
            PackageStatus::kOk)
      << dir.problem;
  ASSERT_EQ(dir.entries.size(), 1u);
  EXPECT_EQ(ContentsOf(outer, dir, dir.entries[0]), Bytes("inner"));
}

}  // namespace
}  // namespace qv
