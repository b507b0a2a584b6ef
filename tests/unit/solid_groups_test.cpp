// How the builder cuts files into solid groups (files of one branch filter
// and extension side by side, groups up to a size limit, files alone where a
// group cannot hold them), and what it does with a group whose one stream
// does not pay. The plans are read back as names, so that a failure shows
// the whole plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config_test_files.h"
#include "package/lzma_block_format.h"
#include "package/lzma_block_packer.h"
#include "package/lzma_slice_encoder.h"
#include "package/lzma_stream_decoder.h"
#include "qvbuild/ordered_packer.h"
#include "qvbuild/solid_groups.h"
#include "qvbuild/source_tree.h"

namespace qv::build {
namespace {

using Bytes = std::vector<uint8_t>;
using Plan = std::vector<std::vector<std::string>>;

enum class Content { kText, kX64Program, kX86Program };

struct FileRecipe {
  std::string name;  // entry name; the host file is named after its last part
  uint64_t size;
  Content content = Content::kText;
};

// The start of a PE file whose header names `machine`, padded with text.
std::string ProgramBytes(uint64_t size, uint16_t machine) {
  std::string bytes(static_cast<size_t>(size), 'x');
  if (size >= 2) {
    bytes[0] = 'M';
    bytes[1] = 'Z';
  }
  if (size >= 0x48) {
    bytes[0x3C] = 0x40;  // the PE header's offset
    bytes[0x3D] = bytes[0x3E] = bytes[0x3F] = 0;
    bytes[0x40] = 'P';
    bytes[0x41] = 'E';
    bytes[0x42] = bytes[0x43] = 0;
    bytes[0x44] = static_cast<char>(machine & 0xFF);
    bytes[0x45] = static_cast<char>(machine >> 8);
  }
  return bytes;
}

std::string ContentBytes(const FileRecipe& recipe) {
  switch (recipe.content) {
    case Content::kX64Program: return ProgramBytes(recipe.size, 0x8664);
    case Content::kX86Program: return ProgramBytes(recipe.size, 0x014C);
    case Content::kText: break;
  }
  return std::string(static_cast<size_t>(recipe.size), 't');
}

// Writes the files into `folder` and returns the plan as entry names.
Plan PlanOf(const testing::ScratchFolder& folder, const std::vector<FileRecipe>& recipes, uint64_t limit) {
  std::vector<SourceItem> items;
  for (size_t i = 0; i < recipes.size(); ++i) {
    SourceItem item;
    item.name = recipes[i].name;
    item.size = recipes[i].size;
    // Host names of their own: entry names may repeat a last part in other folders.
    item.hostPath = folder.Write(std::to_string(i) + "_" + recipes[i].name.substr(recipes[i].name.rfind('\\') + 1),
                                 ContentBytes(recipes[i]));
    items.push_back(item);
  }
  std::vector<const SourceItem*> files;
  for (const SourceItem& item : items) files.push_back(&item);
  Plan plan;
  for (const SolidUnit& unit : PlanSolidGroups(files, limit)) {
    plan.emplace_back();
    for (size_t index : unit) plan.back().push_back(recipes.at(index).name);
  }
  return plan;
}

struct PlanCase {
  const char* what;
  uint64_t limit;
  std::vector<FileRecipe> files;
  Plan expected;
};

// Files alone (empty, or larger than the limit) come first, in scan order;
// then the groups, the files of one filter and extension side by side in
// scan order, extensions in the order of their lower-case names; a group
// never mixes filters and never holds more than the limit.
const PlanCase kPlanCases[] = {
    {"extensions side by side, scan order within each",
     100,
     {{"a.txt", 10}, {"b.ini", 10}, {"c.txt", 10}, {"d.ini", 10}},
     {{"b.ini", "d.ini", "a.txt", "c.txt"}}},
    {"extensions compared in lower case; a name without one first",
     100,
     {{"A.TXT", 10}, {"b.ini", 10}, {"c.txt", 10}, {"notes.d\\README", 10}},
     {{"notes.d\\README", "b.ini", "A.TXT", "c.txt"}}},
    {"a filter change cuts a group, whatever room is left",
     10000,
     {{"k.dll", 200, Content::kX64Program},
      {"a.txt", 10},
      {"m.exe", 200, Content::kX86Program},
      {"l.dll", 300, Content::kX64Program},
      {"b.txt", 10}},
     {{"a.txt", "b.txt"}, {"m.exe"}, {"k.dll", "l.dll"}}},
    {"the filter comes from the contents: a program under another name",
     10000,
     {{"a.bin", 10}, {"b.bin", 200, Content::kX64Program}, {"c.bin", 10}},
     {{"a.bin", "c.bin"}, {"b.bin"}}},
    {"groups cut at the limit, a file that fits exactly kept",
     100,
     {{"a.txt", 40}, {"b.txt", 60}, {"c.txt", 1}, {"d.txt", 99}, {"e.txt", 2}},
     {{"a.txt", "b.txt"}, {"c.txt", "d.txt"}, {"e.txt"}}},
    {"empty files and files over the limit alone, before the groups",
     100,
     {{"a.txt", 30}, {"big.txt", 101}, {"empty.txt", 0}, {"b.txt", 30}, {"whole.txt", 100}},
     {{"big.txt"}, {"empty.txt"}, {"a.txt", "b.txt"}, {"whole.txt"}}},
    {"a file as large as the limit fills a group of its own",
     100,
     {{"a.txt", 100}, {"b.txt", 100}},
     {{"a.txt"}, {"b.txt"}}},
    {"no files, no units", 100, {}, {}},
};

TEST(SolidGroups, PlansFromTable) {
  for (const PlanCase& c : kPlanCases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    EXPECT_EQ(PlanOf(folder, c.files, c.limit), c.expected);
  }
}

// Every file is in the plan exactly once, and no group goes over the limit,
// on a larger mix than the table's.
TEST(SolidGroups, EveryFileOnceAndNoGroupOverTheLimit) {
  std::mt19937 random(20261213);  // fixed: a failure replays
  std::vector<FileRecipe> recipes;
  const char* const extensions[] = {"txt", "dll", "INI", "exe", "", "dat"};
  for (int i = 0; i < 120; ++i) {
    const std::string ext = extensions[random() % 6];
    const Content content = ext == "dll" ? Content::kX64Program : ext == "exe" ? Content::kX86Program : Content::kText;
    recipes.push_back({"f" + std::to_string(i) + (ext.empty() ? "" : "." + ext), random() % 700, content});
  }
  const uint64_t limit = 1000;
  testing::ScratchFolder folder;
  const Plan plan = PlanOf(folder, recipes, limit);
  std::vector<std::string> seen;
  for (const auto& unit : plan) {
    ASSERT_FALSE(unit.empty());
    uint64_t total = 0;
    for (const std::string& name : unit) {
      seen.push_back(name);
      total += std::find_if(recipes.begin(), recipes.end(), [&](const FileRecipe& s) { return s.name == name; })->size;
    }
    if (unit.size() > 1) {
      EXPECT_LE(total, limit) << unit.front();
    }
  }
  std::sort(seen.begin(), seen.end());
  std::vector<std::string> all;
  for (const FileRecipe& s : recipes) all.push_back(s.name);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(seen, all);
}

// A group's files packed as one job: one "QG" block when the stream pays,
// else each file on its own as a single file would be stored.
PackedJob PackOneGroup(const testing::ScratchFolder& folder, const std::vector<Bytes>& contents) {
  PackJob job;
  for (size_t i = 0; i < contents.size(); ++i) {
    const std::string path = folder.Write("m" + std::to_string(i), std::string(contents[i].begin(), contents[i].end()));
    job.members.push_back(PackJob{path, contents[i].size(), true, nullptr, {}});
    job.size += contents[i].size();
  }
  PackOptions options;
  options.method = PackMethod::kLzma;
  options.level = 5;
  PackedJob result;
  std::string error;
  const bool ok = PackInOrder(
      {job}, 1, options,
      [&](size_t, PackedJob& packed) {
        result = std::move(packed);
        return true;
      },
      &error);
  EXPECT_TRUE(ok) << error;
  return result;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

Bytes TextBytes(size_t n, char first) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i % 7);
  return bytes;
}

TEST(SolidGroups, GroupThatDoesNotShrinkFallsBackToSingleFiles) {
  testing::ScratchFolder folder;
  const std::vector<Bytes> contents = {RandomBytes(5000, 1), RandomBytes(7000, 2)};
  const PackedJob packed = PackOneGroup(folder, contents);
  EXPECT_FALSE(packed.groupBlock);
  ASSERT_EQ(packed.members.size(), contents.size());
  for (size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(packed.members[i].packed);
    EXPECT_EQ(packed.members[i].unpackedSize, contents[i].size());
    EXPECT_EQ(packed.members[i].bytes, contents[i]);
  }
}

TEST(SolidGroups, GroupThatShrinksIsOneBlockOfItsFilesInOrder) {
  testing::ScratchFolder folder;
  const std::vector<Bytes> contents = {TextBytes(4000, 'a'), RandomBytes(300, 3), TextBytes(5000, 'b')};
  const PackedJob packed = PackOneGroup(folder, contents);
  ASSERT_TRUE(packed.groupBlock);
  EXPECT_TRUE(packed.members.empty());
  LzmaBlockHeader header;
  ASSERT_TRUE(ReadLzmaBlockHeader(packed.stored.bytes.data(), packed.stored.bytes.size(), &header));
  ASSERT_TRUE(header.group);
  ASSERT_EQ(header.memberCount, contents.size());
  MemoryStreamInput input(packed.stored.bytes.data() + header.streamOffset,
                          packed.stored.bytes.size() - header.streamOffset);
  LzmaStreamDecoder decoder;
  ASSERT_TRUE(decoder.Begin(header, input, packed.stored.bytes.size() - header.streamOffset));
  for (const Bytes& expected : contents) {
    Bytes got(expected.size());
    ASSERT_TRUE(decoder.Read(got.data(), got.size()));
    EXPECT_EQ(got, expected);
  }
  EXPECT_TRUE(decoder.AtEnd());
  decoder.End();
}

// Which jobs are cut into slices: only one that is more than a thread's share
// of the work left (those being packed included), so that slices, which cost
// CPU time, are made only when the other threads would wait for that job.
TEST(SolidGroups, OnlyAJobLargerThanAThreadsShareIsSliced) {
  const size_t big = 3 * size_t(kLzmaMinSliceBytes);  // three slices' worth
  struct Case {
    const char* name;
    unsigned threads;
    std::vector<size_t> sizes;
    std::vector<bool> sliced;
  };
  const Case cases[] = {
      {"one large file, two threads", 2, {big}, {true}},
      {"one large file, one thread", 1, {big}, {false}},
      {"a large file and a small one", 2, {big, 5000}, {true, false}},
      {"two large files side by side", 2, {big, big}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PackJob> jobs;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      auto contents = std::make_shared<std::vector<uint8_t>>(TextBytes(c.sizes[i], char('a' + i)));
      jobs.push_back(PackJob{"f" + std::to_string(i) + ".txt", c.sizes[i], true, contents, {}});
    }
    PackOptions options;
    options.method = PackMethod::kLzma;
    options.level = 1;
    options.slices = c.threads;
    std::vector<bool> sliced;
    std::string error;
    EXPECT_TRUE(PackInOrder(
        jobs, c.threads, options,
        [&](size_t, PackedJob& packed) {
          const Bytes& block = packed.stored.bytes;
          sliced.push_back(packed.stored.packed && (block[kLzmaFilterOffset] & kLzmaSlicedFlag) != 0);
          return true;
        },
        &error))
        << error;
    // A build that cannot pack slices packs every job whole.
    EXPECT_EQ(sliced, LzmaSlicesAvailable() ? c.sliced : std::vector<bool>(c.sliced.size(), false));
  }
}

}  // namespace
}  // namespace qv::build
