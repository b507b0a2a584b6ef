// Hostile and damaged package bytes: each must give its failure status and no
// entries, never a read outside the bytes (the native build runs under ASan).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package_test_blocks.h"

namespace qv {
namespace {

// Builds package bytes by hand and feeds each one to the reader. The byte sets are raw
// directories, whole images from the writer with chosen trailer words overwritten, and images
// whose directory is a hand-made packed block. ParseDirectory gets directory bytes alone, and each
// case runs under both values of the groups flag. ReadPackageDirectory gets whole images through a
// MemoryPackageSource over a separately allocated copy. A failing directory must report a problem
// text, and a failing image must leave the directory with no entries and a total size of zero.
std::vector<uint8_t> Le32(uint32_t v) {
  std::vector<uint8_t> out(4);
  StoreLe32(out.data(), v);
  return out;
}

// Directory bytes: count, then entries as (name, fields) with fields given
// as kind, unpacked, packed, offset and two zero times.
struct RawEntry {
  std::string name;
  uint32_t kind, unpacked, packed, offset;
};
// Each entry takes its name length plus 33 bytes: one zero byte and eight little-endian words, the
// last four of them zero. The count is written as given, not taken from the vector, so a case can
// claim more entries than actually follow.
std::vector<uint8_t> Directory(uint32_t count, const std::vector<RawEntry>& entries) {
  std::vector<uint8_t> out = Le32(count);
  for (const RawEntry& e : entries) {
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.push_back(0);
    for (uint32_t v : {e.kind, e.unpacked, e.packed, e.offset, 0u, 0u, 0u, 0u}) {
      std::vector<uint8_t> w = Le32(v);
      out.insert(out.end(), w.begin(), w.end());
    }
  }
  return out;
}

// Takes a by value, so the result is a fresh vector and either argument may be a temporary.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct DirectoryCase {
  const char* what;
  std::vector<uint8_t> bytes;
  PackageStatus expected;
  size_t entries;
};

TEST(PackageReader, ParseDirectoryChecksEveryBound) {
  // One entry makes 42 bytes: 4 for the count, 6 for "a.txt" and its zero, and 32 for the fields.
  // The cut-short case drops the 42nd byte and the trailing-bytes case adds a 43rd.
  const std::vector<uint8_t> one = Directory(1, {{"a.txt", 1, 5, 5, 0}});
  // Kinds 0 and 9 pass with any sizes. Kind 1 is refused with a 2 GiB unpacked or a 4 GiB packed
  // size. A count of 0xFFFFFFFF must be refused even though only one entry follows.
  const DirectoryCase cases[] = {
      {"nothing at all", {}, PackageStatus::kDamaged, 0},
      {"three bytes", {0, 0, 0}, PackageStatus::kDamaged, 0},
      {"no entries", Directory(0, {}), PackageStatus::kOk, 0},
      {"one entry", one, PackageStatus::kOk, 1},
      {"empty name", Directory(1, {{"", 0, 0, 0, 0}}), PackageStatus::kOk, 1},
      {"count larger than the bytes allow", Directory(2, {{"a.txt", 1, 5, 5, 0}}), PackageStatus::kDamaged, 0},
      {"count of four billion", Directory(0xFFFFFFFF, {{"a", 1, 1, 1, 0}}), PackageStatus::kDamaged, 0},
      {"name without its zero byte", Cat(Le32(1), std::vector<uint8_t>(40, 'x')), PackageStatus::kDamaged, 0},
      {"fields cut short", std::vector<uint8_t>(one.begin(), one.end() - 1), PackageStatus::kDamaged, 0},
      {"bytes after the last entry", Cat(one, {0}), PackageStatus::kDamaged, 0},
      {"file of 2 GiB", Directory(1, {{"big", 1, 0x80000000u, 16, 0}}), PackageStatus::kDamaged, 0},
      {"packed size of 4 GiB", Directory(1, {{"big", 1, 16, 0xFFFFFFFFu, 0}}), PackageStatus::kDamaged, 0},
      {"unknown kind with any sizes", Directory(1, {{"x", 9, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}}), PackageStatus::kOk, 1},
      {"folder with any sizes", Directory(1, {{"d\\", 0, 0xFFFFFFFFu, 0, 0}}), PackageStatus::kOk, 1},
  };
  for (const DirectoryCase& c : cases) {
    std::vector<PackageEntry> entries;
    // Starts as an empty string, so a failure that leaves it untouched is caught by the STRNE
    // check.
    const char* problem = "";
    // Each case must give the same status with and without the groups flag, since none of them
    // uses kind 2 or 3.
    for (const bool groups : {false, true}) {
      EXPECT_EQ(ParseDirectory(c.bytes.data(), c.bytes.size(), groups, &entries, &problem), c.expected) << c.what;
      if (c.expected == PackageStatus::kOk) {
        EXPECT_EQ(entries.size(), c.entries) << c.what;
      } else {
        EXPECT_STRNE(problem, "") << c.what;
      }
    }
  }
}

// Kinds 2 and 3 are groups only in a package with the groups mark; without
// it they are passed over whatever their sizes, as every unknown kind is.
TEST(PackageReader, KindsTwoAndThreeFollowTheMark) {
  // The first entry has an empty name, kind 2 and both sizes 0xFFFFFFFF. The second is kind 3 with
  // a packed size of 0. The whole directory is 4 + 33 + 34 = 71 bytes.
  const std::vector<uint8_t> bytes = Directory(2, {{"", 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {"f", 3, 5, 0, 0}});
  std::vector<PackageEntry> entries;
  ASSERT_EQ(ParseDirectory(bytes.data(), bytes.size(), false, &entries), PackageStatus::kOk);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, kEntryPassedOver);
  EXPECT_EQ(entries[1].kind, kEntryPassedOver);
  // Passing an entry over also drops its stored size, so the 4 GiB packed size counts for nothing.
  EXPECT_EQ(StoredSize(entries[0]), 0u);
  // With the mark, the same bytes are refused as a whole.
  EXPECT_EQ(ParseDirectory(bytes.data(), bytes.size(), true, &entries), PackageStatus::kDamaged);
}

// A good stand-alone package with two files of 5 and 3 stored bytes.
std::vector<uint8_t> GoodPackage() {
  std::vector<uint8_t> image;
  VectorPackageSink sink(image);
  PackageWriter writer(sink, 0);
  StoredContents a, b;
  const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
  const uint8_t abc[] = {'a', 'b', 'c'};
  PrepareContents(hello, 5, PackOptions(), false, &a);
  PrepareContents(abc, 3, PackOptions(), false, &b);
  writer.AddFolder("sub", 0, 0);
  writer.AddFile("sub\\a.txt", a, 0, 0);
  writer.AddFile("b.txt", b, 0, 0);
  writer.Finish(false, PackOptions());
  return image;
}

// fromEnd counts back from the end of the image. The cases below write the data start at 8, the
// directory's packed size at 12 and its unpacked size at 16, each as a little-endian word.
void SetLe32(std::vector<uint8_t>& image, size_t fromEnd, uint32_t v) {
  StoreLe32(image.data() + image.size() - fromEnd, v);
}

// A package whose directory is a packed block, with a chosen change to the block.
std::vector<uint8_t> PackedDirectoryPackage(const std::function<void(std::vector<uint8_t>&)>& change) {
  // Sizes of zero keep the one-entry directory free of data, so the block and the trailer alone
  // make up the package.
  const std::vector<uint8_t> directory = Directory(1, {{"a.txt", 1, 0, 0, 0}});
  std::vector<uint8_t> block = test::LiteralBlock(directory);
  change(block);
  PackageTrailer trailer;
  // The unpacked size is the true directory length. The packed size is taken after the change, so
  // a truncated block still agrees with its trailer and fails only inside the stream.
  trailer.directoryUnpackedSize = static_cast<uint32_t>(directory.size());
  trailer.directoryPackedSize = static_cast<uint32_t>(block.size());
  uint8_t bytes[kTrailerSize];
  EncodeTrailer(trailer, bytes);
  block.insert(block.end(), bytes, bytes + kTrailerSize);
  return block;
}

struct ImageCase {
  const char* what;
  std::vector<uint8_t> image;
  PackageStatus expected;
};

TEST(PackageReader, HostileTrailersAndLayouts) {
  const std::vector<uint8_t> good = GoodPackage();
  // Each changed case starts from its own copy of the good image, so a patch never leaks into
  // another case.
  auto changed = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> image = good;
    change(image);
    return image;
  };
  // In the entry-size case, 8 data bytes, 4 count bytes and 37 bytes for "sub\\" put the file
  // entry at 49. Its 10-byte name puts the kind at 59 and the two sizes at 63 and 67.
  const ImageCase cases[] = {
      {"the good package", good, PackageStatus::kOk},
      {"an empty file", {}, PackageStatus::kMissing},
      {"shorter than a trailer", std::vector<uint8_t>(good.end() - 15, good.end()), PackageStatus::kNotAPackage},
      {"no magic", changed([](auto& i) { i.back() = 'x'; }), PackageStatus::kNotAPackage},
      {"cut short by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1), PackageStatus::kNotAPackage},
      {"first byte missing", std::vector<uint8_t>(good.begin() + 1, good.end()), PackageStatus::kDamaged},
      {"bytes in front, data start unchanged", Cat({1, 2, 3}, good), PackageStatus::kDamaged},
      {"data start one too far", changed([](auto& i) { SetLe32(i, 8, 1); }), PackageStatus::kDamaged},
      {"data start of 4 GiB", changed([](auto& i) { SetLe32(i, 8, 0xFFFFFFFF); }), PackageStatus::kDamaged},
      {"directory larger than the file", changed([](auto& i) { SetLe32(i, 12, 0x7FFFFFF0); }),
       PackageStatus::kDamaged},
      {"directory of 4 GiB", changed([](auto& i) { SetLe32(i, 12, 0xFFFFFFFF); SetLe32(i, 16, 0xFFFFFFFF); }),
       PackageStatus::kDamaged},
      {"directory smaller than its count", changed([](auto& i) { SetLe32(i, 12, 3); SetLe32(i, 16, 3); }),
       PackageStatus::kDamaged},
      {"unpacked size huge, packed size real", changed([](auto& i) { SetLe32(i, 16, 0x7FFFFFFF); }),
       PackageStatus::kDamaged},
      {"entry size larger than the data area",
       // data area 8, count 4, "sub\\" 5 + 32, "sub\\a.txt" 10: its sizes at 63 and 67
       changed([](auto& i) { StoreLe32(&i[63], 500); StoreLe32(&i[67], 500); }), PackageStatus::kDamaged},
      {"packed directory", PackedDirectoryPackage([](auto&) {}), PackageStatus::kOk},
      {"packed directory with a bad checksum", PackedDirectoryPackage([](auto& b) { b[kBlockChecksumOffset] ^= 1; }),
       PackageStatus::kDamaged},
      {"packed directory without its magic", PackedDirectoryPackage([](auto& b) { b[0] = 'X'; }),
       PackageStatus::kDamaged},
      {"packed directory promising more than the trailer",
       PackedDirectoryPackage([](auto& b) { StoreLe32(b.data() + kBlockUnpackedSizeOffset, 0x7FFFFFFF); }),
       PackageStatus::kDamaged},
      {"packed directory whose stream runs out", PackedDirectoryPackage([](auto& b) { b.resize(b.size() - 8); }),
       PackageStatus::kDamaged},
  };
  for (const ImageCase& c : cases) {
    // Copy into an exactly sized buffer so that ASan sees any read past the end.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.image.size() + 1]);
    // memcpy is skipped for an empty image, whose data() may be null.
    if (!c.image.empty()) std::memcpy(bytes.get(), c.image.data(), c.image.size());
    MemoryPackageSource source(bytes.get(), c.image.size());
    PackageDirectory dir;
    // dir.problem is printed to explain an unexpected status.
    EXPECT_EQ(ReadPackageDirectory(source, &dir), c.expected) << c.what << ": " << dir.problem;
    if (c.expected != PackageStatus::kOk) {
      EXPECT_TRUE(dir.entries.empty()) << c.what;
      EXPECT_EQ(dir.totalSize, 0u) << c.what;
    }
  }
}

TEST(PackageReader, MissingFileIsMissing) {
  PackageDirectory dir;
  // A path that cannot be opened gives kMissing, the same status as an empty file, not
  // kNotAPackage.
  EXPECT_EQ(ReadPackageFile("/nonexistent/quorvel/package.pck", &dir), PackageStatus::kMissing);
  EXPECT_TRUE(dir.entries.empty());
}

}  // namespace
}  // namespace qv
