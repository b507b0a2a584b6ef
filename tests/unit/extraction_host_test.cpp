// Extraction through the portable Package code on whatever system runs the
// unit tests (natively under ASan/UBSan, and under Wine): good, damaged and
// hostile entries in one package, and the stream staying in step after each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config_test_files.h"
#include "extraction_test_support.h"
#include "package/block_format.h"
#include "package/extraction.h"
#include "package/package_writer.h"
#include "package_test_blocks.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::CountingReporter;
using test::ReadAll;
using test::Text;

TEST(ExtractionHost, DamageAndHostileNamesKeepTheRestInStep) {
  const testing::ScratchFolder scratch;
  const fs::path root = scratch.path();
  fs::create_directories(root / "target");

  Bytes image;
  VectorPackageSink sink(image);
  PackageWriter writer(sink, 0);
  auto add = [&](const std::string& name, const Bytes& stored, uint32_t unpacked) {
    PackageEntry entry;
    entry.name = name;
    entry.unpackedSize = unpacked;
    entry.packedSize = static_cast<uint32_t>(stored.size());
    entry.lastWriteTime = 132600000000000000ull;
    ASSERT_TRUE(writer.AddRawEntry(entry, stored.data(), stored.size()));
  };
  const Bytes good = Text("good contents, packed");
  Bytes bad = test::LiteralBlock(good);
  bad[kBlockChecksumOffset] ^= 1;
  Bytes huge = test::LiteralBlock(good);
  StoreLe32(huge.data() + kBlockUnpackedSizeOffset, 0x7FFFFF00);
  add("..\\escape.txt", Text("hostile"), 7);
  add("bad.txt", bad, static_cast<uint32_t>(good.size()));
  add("huge.txt", huge, static_cast<uint32_t>(good.size()));  // header and directory disagree
  add("sub\\good.txt", test::LiteralBlock(good), static_cast<uint32_t>(good.size()));
  add("plain.txt", Text("plain"), 5);
  ASSERT_TRUE(writer.Finish(false, PackOptions()));
  {
    std::ofstream out(root / "test.pck", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  CountingReporter reporter;
  Package package;
  ASSERT_EQ(package.OpenPackage((root / "test.pck").string()), 1) << package.problem();
  EXPECT_EQ(
      package.ExtractPackage((root / "target").string(), "", ExtractionHooks{nullptr, &reporter, nullptr, nullptr}), 1);
  package.ClosePackage();

  EXPECT_FALSE(fs::exists(root / "escape.txt"));
  EXPECT_FALSE(fs::exists(root / "target" / "bad.txt"));
  EXPECT_FALSE(fs::exists(root / "target" / "huge.txt"));
  EXPECT_EQ(ReadAll(root / "target" / "sub" / "good.txt"), good);
  EXPECT_EQ(ReadAll(root / "target" / "plain.txt"), Text("plain"));
  EXPECT_EQ(package.counts().hostile, 1u);
  EXPECT_EQ(package.counts().damaged, 2u);
  EXPECT_EQ(package.counts().written, 2u);
  EXPECT_EQ(reporter.reports, 1);
  EXPECT_TRUE(package.damaged());

  // The hooks serve their own call only: the package keeps none of them, so
  // an extraction without hooks reports to nobody and one with another
  // reporter reports to that one alone.
  package.ExtractPackage((root / "target").string(), "", ExtractionHooks());
  EXPECT_EQ(reporter.reports, 1);
  CountingReporter second;
  package.ExtractPackage((root / "target").string(), "", ExtractionHooks{nullptr, &second, nullptr, nullptr});
  EXPECT_EQ(reporter.reports, 1);
  EXPECT_EQ(second.reports, 1);
  EXPECT_EQ(package.counts().damaged, 2u);
}

}  // namespace
}  // namespace qv
