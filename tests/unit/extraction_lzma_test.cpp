// Extraction of LZMA blocks and solid groups through the portable Package
// code: good files, damaged groups that damage only their own files, files
// too large to hold that go through a temporary file, the keep list and
// hostile names inside a group, and the stream staying in step after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "config_test_files.h"
#include "extraction_test_support.h"
#include "package/block_format.h"
#include "package/extraction.h"
#include "package/lzma_block_format.h"
#include "package/lzma_block_packer.h"
#include "package/lzma_slice_encoder.h"
#include "package/package_writer.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace test;  // Bytes, Text, ReadAll, CountingReporter

// Builds exactly n bytes of text from numbered lines; the index wraps every 53 lines, so the text
// repeats and packs well, and each seed gives different contents.
Bytes Lines(size_t n, int seed) {
  Bytes out;
  for (size_t i = 0; out.size() < n; ++i) {
    const std::string line = "entry " + std::to_string(seed) + "." + std::to_string(i % 53) + " of a text file\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  // The last line is usually cut short so that the size is exactly n.
  out.resize(n);
  return out;
}

struct Member {
  std::string name;
  Bytes contents;
};

// A package under construction, written to a file and extracted.
class LzmaPackage {
 public:
  // sink_ writes into image_ and writer_ into sink_; the members are declared in that order, so
  // each is built before the one that uses it.
  LzmaPackage() : sink_(image_), writer_(sink_, 0) {}

  void AddFile(const std::string& name, const Bytes& contents, BranchFilter filter = BranchFilter::kNone) {
    StoredContents stored;
    // With slices, the block is packed here directly so that the slice settings reach the packer;
    // PrepareContents takes only PackOptions.
    if (slices > 1) {
      stored.bytes = PackLzmaBlock(contents.data(), contents.size(), Settings(filter));
      // The sliced flag must be set exactly when this build offers slices; otherwise the block was
      // packed whole in spite of the settings.
      ASSERT_EQ((stored.bytes[kLzmaFilterOffset] & kLzmaSlicedFlag) != 0, LzmaSlicesAvailable());
      stored.unpackedSize = static_cast<uint32_t>(contents.size());
      stored.packed = true;
      AddStored(name, stored);
      return;
    }
    PackOptions options;
    options.method = PackMethod::kLzma;
    options.filter = filter;
    options.level = level;
    // The single-stream path: PrepareContents packs with LZMA at the chosen level and fills the
    // stored size fields.
    ASSERT_TRUE(PrepareContents(contents.data(), contents.size(), options, true, &stored));
    AddStored(name, stored);
  }
  // Gathers the package's level, slice count and minimum slice size with the given filter for the
  // block and group packers.
  LzmaPackSettings Settings(BranchFilter filter) const {
    LzmaPackSettings settings{level, filter};
    settings.slices = slices;
    settings.minSliceBytes = minSliceBytes;
    return settings;
  }
  void AddStored(const std::string& name, const StoredContents& stored) {
    // Every file gets the same fixed last-write time, so the packages differ only in what a test
    // changes.
    ASSERT_TRUE(writer_.AddFile(name, stored, 0, 132600000000000000ull));
  }
  // `damage` changes the group's block before it is written.
  void AddGroup(const std::vector<Member>& members, const std::function<void(Bytes&)>& damage = nullptr,
                int32_t sizeLie = 0) {
    // The members' contents are packed as one stream, and their sizes tell the group's header
    // where each file ends.
    Bytes all;
    std::vector<uint32_t> sizes;
    std::vector<PackageEntry> entries;
    for (const Member& m : members) {
      all.insert(all.end(), m.contents.begin(), m.contents.end());
      sizes.push_back(static_cast<uint32_t>(m.contents.size()));
      PackageEntry entry;
      entry.name = m.name;
      entry.unpackedSize = static_cast<uint32_t>(m.contents.size());
      entry.lastWriteTime = 132600000000000000ull;
      entries.push_back(entry);
    }
    // Groups are packed with the x86 filter whatever their contents, so the filter's decoding is
    // part of every group test.
    Bytes block = PackLzmaGroup(all.data(), all.size(), sizes, Settings(BranchFilter::kX86));
    ASSERT_FALSE(block.empty());
    // A group is sliced only when more than one slice is asked for and the build supports it.
    ASSERT_EQ((block[kLzmaFilterOffset] & kLzmaSlicedFlag) != 0, slices > 1 && LzmaSlicesAvailable());
    if (damage) damage(block);
    // Without a size lie the writer builds the directory entries itself.
    if (sizeLie == 0) {
      ASSERT_TRUE(writer_.AddGroup(block, static_cast<uint32_t>(all.size()), entries));
      return;
    }
    // The directory says the group and its last file are larger than they are.
    PackageEntry group;
    group.kind = kEntryGroup;
    // The lie is added to the group and to its last member alike, so the member sizes still sum to
    // the group's size and only the block disagrees.
    group.unpackedSize = static_cast<uint32_t>(all.size() + sizeLie);
    group.packedSize = static_cast<uint32_t>(block.size());
    ASSERT_TRUE(writer_.AddRawEntry(group, block.data(), block.size()));
    entries.back().unpackedSize += sizeLie;
    for (PackageEntry& entry : entries) {
      // Members carry no stored bytes of their own; their contents come from the group entry
      // written before them.
      entry.kind = kEntryGroupMember;
      ASSERT_TRUE(writer_.AddRawEntry(entry, nullptr, 0));
    }
  }
  // Writes a directory entry with no stored bytes, for entries that must stand without a group or
  // beside it.
  void AddRaw(const PackageEntry& entry) { ASSERT_TRUE(writer_.AddRawEntry(entry, nullptr, 0)); }

  // Writes the package and extracts it into root/target; returns what
  // opening the package gave.
  Package& Extract(const fs::path& root, const std::string& keepList = "", int opened = 1) {
    PackOptions options;
    options.method = PackMethod::kLzma;
    // The writer's Finish is given true and LZMA options; the directory is complete only after
    // this call.
    EXPECT_TRUE(writer_.Finish(true, options));
    // Only the last byte of the finished image changes, so the rest of the package is the same in
    // both formats.
    if (originalMagic) image_.back() = 'k';  // "Pack": as another writer of the original format marks it
    {
      std::ofstream out(root / "test.pck", std::ios::binary);
      out.write(reinterpret_cast<const char*>(image_.data()), static_cast<std::streamsize>(image_.size()));
    }
    EXPECT_EQ(package_.OpenPackage((root / "test.pck").string()), opened) << package_.problem();
    // A package that is expected not to open is returned as it is, without extraction.
    if (opened != 1) return package_;
    package_.ExtractPackage((root / "target").string(), keepList,
                            ExtractionHooks{nullptr, &reporter, nullptr, nullptr});
    package_.ClosePackage();
    return package_;
  }

  CountingReporter reporter;
  // The level is the writer's own setting; the large-file tests lower it to 1.
  int level = 6;
  // More than one: blocks packed in slices of at least minSliceBytes.
  unsigned slices = 1;
  // The smallest slice the packer may cut; the large-file test raises it to the packer's default.
  uint32_t minSliceBytes = 4096;
  bool originalMagic = false;

 private:
  Bytes image_;
  VectorPackageSink sink_;
  PackageWriter writer_;
  Package package_;
};

class ExtractionLzma : public ::testing::Test {
 protected:
  // Each test starts with an empty target folder inside its own scratch folder.
  void SetUp() override { fs::create_directories(root_ / "target"); }
  fs::path Target(const std::string& name) const { return root_ / "target" / name; }
  // Every file of the target folder, by name; no temporary file stays behind.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // generic_string gives forward slashes on every system, which is why the expected names read
    // "docs/b.txt".
    for (const auto& e : fs::recursive_directory_iterator(root_ / "target")) {
      if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root_ / "target").generic_string());
    }
    // Sorted, so that the comparison does not depend on the order in which the folder is walked.
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::ScratchFolder scratch_;
  // root_ is declared after scratch_ and is built from it, so the scratch folder exists first.
  const fs::path root_ = scratch_.path();
};

TEST_F(ExtractionLzma, SingleBlocksAndGroupsGoInByteForByte) {
  LzmaPackage p;
  const Bytes a = Lines(3000, 1), b = Lines(70000, 2), c = Text("ab"), prog = Lines(9000, 3);
  p.AddFile("single.txt", a);
  // One member is empty, so a group must also write a file of zero bytes between two others.
  p.AddGroup({{"docs\\b.txt", b}, {"docs\\c.txt", c}, {"empty.txt", {}}, {"bin\\prog.dll", prog}});
  p.AddFile("after.txt", a);
  Package& package = p.Extract(root_);
  EXPECT_EQ(ReadAll(Target("single.txt")), a);
  EXPECT_EQ(ReadAll(Target("docs/b.txt")), b);
  EXPECT_EQ(ReadAll(Target("docs/c.txt")), c);
  EXPECT_TRUE(fs::is_regular_file(Target("empty.txt")));
  EXPECT_EQ(ReadAll(Target("bin/prog.dll")), prog);
  EXPECT_EQ(ReadAll(Target("after.txt")), a);
  // Six files: the single block, the four members and the one after the group.
  EXPECT_EQ(package.counts().written, 6u);
  EXPECT_FALSE(package.damaged());
  // A clean package makes no report at all.
  EXPECT_EQ(p.reporter.reports, 0);
}

// Each case damages only the group; the files before and after it must still go in, and the
// damaged count shows how many of the group's members were lost.
TEST_F(ExtractionLzma, DamagedGroupsDamageOnlyTheirOwnFiles) {
  const Bytes a = Lines(5000, 1), b = Lines(6000, 2), c = Lines(7000, 3);
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    int32_t sizeLie;
    std::vector<std::string> expected;  // files that go in
    uint32_t damaged;
  };
  // The member checksums follow the fixed header at four bytes each, so +4 is the second file's
  // checksum and only g2 is lost; +12 passes all three checksums, and the later cases change the
  // stream or header so that every member is lost.
  const Case cases[] = {
      {"the second file's checksum",
       [](Bytes& g) { g[kLzmaGroupHeaderFixedSize + 4] ^= 1; },
       0,
       {"after.txt", "before.txt", "g1.txt", "g3.txt"},
       1},
      {"a flipped stream byte",
       [](Bytes& g) { g[kLzmaGroupHeaderFixedSize + 12 + 5] ^= 0x55; },
       0,
       {"after.txt", "before.txt"},
       3},
      {"a stream of zeros",
       [](Bytes& g) { std::fill(g.begin() + kLzmaGroupHeaderFixedSize + 12 + 2, g.end(), 0); },
       0,
       {"after.txt", "before.txt"},
       3},
      {"a header that says more bytes",
       [](Bytes& g) { StoreLe32(g.data() + 2, LoadLe32(g.data() + 2) + 1); },
       0,
       {"after.txt", "before.txt"},
       3},
      {"a member count that does not match",
       [](Bytes& g) { g[kLzmaGroupCountOffset] = 2; },
       0,
       {"after.txt", "before.txt"},
       3},
      {"a directory that lies about the group's size", nullptr, 1000, {"after.txt", "before.txt"}, 3},
      {"a dictionary beyond the bound",
       [](Bytes& g) { g[kLzmaPropsOffset + 4] = 0x10; },
       0,
       {"after.txt", "before.txt"},
       3},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The target is emptied for each case, so Files() sees only that case's output.
    fs::remove_all(root_ / "target");
    fs::create_directories(root_ / "target");
    LzmaPackage p;
    p.AddFile("before.txt", a);
    p.AddGroup({{"g1.txt", a}, {"g2.txt", b}, {"g3.txt", c}}, t.damage, t.sizeLie);
    p.AddFile("after.txt", b);
    Package& package = p.Extract(root_);
    EXPECT_EQ(Files(), t.expected);
    EXPECT_EQ(package.counts().damaged, t.damaged);
    // However many files a damaged group loses, the extraction reports once.
    EXPECT_EQ(p.reporter.reports, 1) << "told once";
    EXPECT_EQ(ReadAll(Target("after.txt")), b) << "the entries after the group stay in step";
  }
}

// The same contents as above, but cut into three slices, so decoding must restart at each slice
// boundary inside a file.
TEST_F(ExtractionLzma, SlicedBlocksAndGroupsGoInByteForByte) {
  if (!LzmaSlicesAvailable()) GTEST_SKIP() << "this build packs every stream whole";
  LzmaPackage p;
  p.slices = 3;
  // b.txt has an odd size, so a slice boundary need not fall on an even offset.
  const Bytes a = Lines(30000, 1), b = Lines(70001, 2), c = Lines(9000, 3);
  p.AddFile("single.txt", a);
  // The slices' boundaries fall inside b.txt and inside prog.dll.
  p.AddGroup({{"docs\\b.txt", b}, {"empty.txt", {}}, {"bin\\prog.dll", c}, {"docs\\a.txt", a}});
  p.AddFile("after.txt", c);
  Package& package = p.Extract(root_);
  EXPECT_EQ(ReadAll(Target("single.txt")), a);
  EXPECT_EQ(ReadAll(Target("docs/b.txt")), b);
  EXPECT_TRUE(fs::is_regular_file(Target("empty.txt")));
  EXPECT_EQ(ReadAll(Target("bin/prog.dll")), c);
  EXPECT_EQ(ReadAll(Target("docs/a.txt")), a);
  EXPECT_EQ(ReadAll(Target("after.txt")), c);
  EXPECT_EQ(package.counts().written, 6u);
  EXPECT_FALSE(package.damaged());
  EXPECT_EQ(p.reporter.reports, 0);
}

TEST_F(ExtractionLzma, DamagedSliceTablesDamageOnlyTheirGroupsFiles) {
  if (!LzmaSlicesAvailable()) GTEST_SKIP() << "this build packs every stream whole";
  const Bytes a = Lines(25000, 1), b = Lines(26000, 2), c = Lines(27000, 3);
  // The table follows the member checksums of the three files.
  const size_t table = kLzmaGroupHeaderFixedSize + 3 * 4;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  // Each case breaks the table differently: too few slices, sizes that overrun the block, a packed
  // size past its end, or a cleared flag that makes the table read as stream bytes.
  const Case cases[] = {
      {"a slice count of one", [&](Bytes& g) { StoreLe32(g.data() + table, 1); }},
      {"sizes that do not add up",
       [&](Bytes& g) { StoreLe32(g.data() + table + 4, LoadLe32(g.data() + table + 4) + 16); }},
      {"a packed size beyond the block", [&](Bytes& g) { StoreLe32(g.data() + table + 8, 0x10000000); }},
      {"the flag cleared", [&](Bytes& g) { g[kLzmaFilterOffset] &= uint8_t(~kLzmaSlicedFlag); }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    fs::remove_all(root_ / "target");
    fs::create_directories(root_ / "target");
    LzmaPackage p;
    p.slices = 2;
    p.AddFile("before.txt", a);
    p.AddGroup({{"g1.txt", a}, {"g2.txt", b}, {"g3.txt", c}}, t.damage);
    p.AddFile("after.txt", b);
    Package& package = p.Extract(root_);
    EXPECT_EQ(Files(), (std::vector<std::string>{"after.txt", "before.txt"}));
    // A bad slice table loses all three members, never just the slice that it names.
    EXPECT_EQ(package.counts().damaged, 3u);
    EXPECT_EQ(ReadAll(Target("after.txt")), b) << "the entries after the group stay in step";
  }
}

TEST_F(ExtractionLzma, KeepListAndHostileNamesInsideAGroup) {
  fs::create_directories(root_ / "target");
  { std::ofstream(Target("keep.ini")) << "the user's own"; }
  const Bytes a = Lines(4000, 1), b = Lines(4000, 2);
  LzmaPackage p;
  p.AddGroup({{"keep.ini", a}, {"..\\escape.txt", b}, {"new.ini", b}, {"last.txt", a}});
  // The keep list "ini|" keeps keep.ini, which already exists; new.ini did not exist and is
  // written.
  Package& package = p.Extract(root_, "ini|");
  EXPECT_EQ(ReadAll(Target("keep.ini")), Text("the user's own"));
  EXPECT_EQ(ReadAll(Target("new.ini")), b);
  EXPECT_EQ(ReadAll(Target("last.txt")), a);
  EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
  // One kept and one hostile name, while the members after them are still read in step.
  EXPECT_EQ(package.counts().kept, 1u);
  EXPECT_EQ(package.counts().hostile, 1u);
  // Kept and refused entries together give one report for the extraction.
  EXPECT_EQ(p.reporter.reports, 1);
}

// A member entry with no group before it has nothing to read from; it counts as damage, and the
// next entry still goes in.
TEST_F(ExtractionLzma, AGroupsFileWithoutItsGroupIsDamage) {
  LzmaPackage p;
  PackageEntry stray;
  stray.name = "stray.txt";
  stray.kind = kEntryGroupMember;
  stray.unpackedSize = 10;
  p.AddRaw(stray);
  p.AddFile("good.txt", Text("good"));
  Package& package = p.Extract(root_);
  EXPECT_EQ(Files(), std::vector<std::string>{"good.txt"});
  EXPECT_EQ(package.counts().damaged, 1u);
}

// Another writer's package of the original format may use kinds 2 and 3 for
// entries of its own, with no stored bytes: without the groups mark they are
// passed over, and only a marked package reads them as a group.
TEST_F(ExtractionLzma, KindsTwoAndThreeAreGroupsOnlyInAMarkedPackage) {
  // Run once as an original-format package and once as a marked one.
  for (const bool original : {true, false}) {
    fs::remove_all(root_ / "target");
    fs::create_directories(root_ / "target");
    LzmaPackage p;
    p.originalMagic = original;
    PackageEntry other;
    other.kind = kEntryGroup;
    other.unpackedSize = 100;
    other.packedSize = 40;
    p.AddRaw(other);
    other.name = "other.txt";
    other.kind = kEntryGroupMember;
    p.AddRaw(other);
    p.AddFile("good.txt", Text("good"));
    // Marked, the group claims 40 stored bytes that the data area lacks.
    Package& package = p.Extract(root_, "", original ? 1 : 0);
    // The marked package does not open, so only the original-format run has files to check.
    if (!original) continue;
    EXPECT_EQ(Files(), std::vector<std::string>{"good.txt"});
    EXPECT_EQ(ReadAll(Target("good.txt")), Text("good"));
    // Entries that are passed over count as neither damage nor a reason to report.
    EXPECT_EQ(package.counts().damaged, 0u);
    EXPECT_EQ(p.reporter.reports, 0);
  }
}

TEST_F(ExtractionLzma, LargeFilesGoThroughATemporaryFile) {
  // Above the in-memory bound: decoded in pieces, checked, then renamed.
  const Bytes big = Lines(kHeldInMemoryMax + 100000, 7);
  {
    LzmaPackage p;
    p.level = 1;
    { std::ofstream(Target("big.txt")) << "old contents"; }
    p.AddFile("big.txt", big);
    p.AddGroup({{"g1.txt", Lines(1000, 1)}, {"gbig.txt", big}, {"g3.txt", Lines(1000, 3)}});
    Package& package = p.Extract(root_);
    // EXPECT_TRUE on a comparison, so a failure does not print the whole large contents.
    EXPECT_TRUE(ReadAll(Target("big.txt")) == big);
    EXPECT_TRUE(ReadAll(Target("gbig.txt")) == big);
    EXPECT_EQ(ReadAll(Target("g3.txt")), Lines(1000, 3));
    // Four written: big.txt and the three members; big.txt's old contents are replaced.
    EXPECT_EQ(package.counts().written, 4u);
    // Exactly these four files means that no temporary file was left beside them.
    EXPECT_EQ(Files(), (std::vector<std::string>{"big.txt", "g1.txt", "g3.txt", "gbig.txt"}));
  }
  // The same in slices of the default minimum: the file decoded piece by
  // piece across the slices' restarts.
  {
    fs::remove_all(root_ / "target");
    fs::create_directories(root_ / "target");
    LzmaPackage p;
    p.level = 1;
    p.slices = 2;
    // At the default minimum the large file still spans both slices, so its pieces cross a
    // restart.
    p.minSliceBytes = kLzmaMinSliceBytes;
    p.AddFile("big.txt", big);
    Package& package = p.Extract(root_);
    EXPECT_TRUE(ReadAll(Target("big.txt")) == big);
    EXPECT_EQ(package.counts().written, 1u);
    EXPECT_EQ(Files(), std::vector<std::string>{"big.txt"});
  }
  // A damaged large file leaves the old one as it was and no temporary file.
  {
    fs::remove_all(root_ / "target");
    fs::create_directories(root_ / "target");
    { std::ofstream(Target("big.txt")) << "old contents"; }
    LzmaPackage p;
    p.level = 1;
    StoredContents stored;
    PackOptions options;
    options.method = PackMethod::kLzma;
    options.level = 1;
    ASSERT_TRUE(PrepareContents(big.data(), big.size(), options, true, &stored));
    // One flipped checksum byte damages the single large block after it is packed.
    stored.bytes[kBlockChecksumOffset] ^= 1;
    p.AddStored("big.txt", stored);
    // Flipping the first member checksum loses gbig.txt alone; g2.txt after it is still written.
    p.AddGroup({{"gbig.txt", big}, {"g2.txt", Lines(100, 2)}}, [](Bytes& g) { g[kLzmaGroupHeaderFixedSize] ^= 1; });
    Package& package = p.Extract(root_);
    // big.txt is still there but holds the old contents, and nothing temporary is left next to it.
    EXPECT_EQ(Files(), (std::vector<std::string>{"big.txt", "g2.txt"}));
    EXPECT_EQ(ReadAll(Target("big.txt")), Text("old contents"));
    // Two damaged: the single block and the group's first member.
    EXPECT_EQ(package.counts().damaged, 2u);
    EXPECT_EQ(p.reporter.reports, 1);
  }
}

}  // namespace
}  // namespace qv
