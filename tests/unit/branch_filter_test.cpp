// The branch filter: exact round trips on made-up and real program code,
// however the stream is cut into calls, and the packed size of real Windows
// libraries (Wine's) with and without it. The sizes are printed, not
// asserted beyond "the filter pays on program code".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "package/branch_filter.h"
#include "package/lzma_block_packer.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Folder the real-file test reads its libraries from; when none of the named files is there, that
// test skips instead of failing.
const fs::path kWineLibraries = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";

// Whole file as bytes; a file that cannot be opened reads as empty, which the real-file test takes
// to mean it is not installed.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Encodes in one call, then decodes in pieces cut at the given points (each
// call takes what the last one left over), and the reverse.
Bytes DecodeInPieces(Bytes data, BranchFilter filter, const std::vector<size_t>& cuts) {
  // DecodeBranches returns how many bytes it made final; the rest, such as a form the cut splits,
  // is handed over again at the next call, so start is both the offset into data and the stream
  // position displacements are counted from. A cut below start is skipped, since an earlier call
  // already finished past it.
  size_t start = 0;  // first byte not yet final
  for (size_t cut : cuts) {
    if (cut < start) continue;
    start += DecodeBranches(data.data() + start, cut - start, static_cast<uint32_t>(start), filter, false);
  }
  // The last call passes true, so the tail is finished whatever it ends with and the whole buffer
  // is final.
  DecodeBranches(data.data() + start, data.size() - start, static_cast<uint32_t>(start), filter, true);
  return data;
}

// Same piecewise walk with the encoder; the test demands the same bytes as one encoding call over
// everything.
Bytes EncodeInPieces(Bytes data, BranchFilter filter, const std::vector<size_t>& cuts) {
  size_t start = 0;
  for (size_t cut : cuts) {
    if (cut < start) continue;
    start += EncodeBranches(data.data() + start, cut - start, static_cast<uint32_t>(start), filter, false);
  }
  EncodeBranches(data.data() + start, data.size() - start, static_cast<uint32_t>(start), filter, true);
  return data;
}

// Seeded per case, so a failing seed reproduces exactly; 0xFF stands twice in the alphabet and so
// comes up about twice as often.
Bytes MadeUpCode(size_t n, uint32_t seed) {
  // Opcode-rich bytes: the forms the filter looks for, overlapping and cut.
  const uint8_t alphabet[] = {0xE8, 0xE9, 0xFF, 0x15, 0x25, 0x48, 0x4C, 0x8B, 0x8D, 0x05, 0x0D, 0x00, 0xFF, 0x90};
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = alphabet[rng() % sizeof alphabet];
  return out;
}

TEST(BranchFilter, RoundTripsHoweverTheStreamIsCut) {
  std::mt19937 rng(5);
  for (BranchFilter filter : {BranchFilter::kX86, BranchFilter::kX64}) {
    for (uint32_t seed = 0; seed < 30; ++seed) {
      const Bytes original = MadeUpCode(50 + seed * 37, seed);
      std::vector<size_t> cuts;
      // Cuts start at 0 and lie 1 to 20 bytes apart, so many 5-, 6- and 7-byte forms straddle one
      // and must be carried to the next call.
      for (size_t at = 0; at < original.size(); at += 1 + rng() % 20) cuts.push_back(at);
      Bytes encoded = original;
      EncodeBranches(encoded.data(), encoded.size(), 0, filter, true);
      // If encoding changed nothing, the round trips below would prove nothing.
      EXPECT_NE(encoded, original) << "seed " << seed << ": these bytes hold forms to convert";
      EXPECT_EQ(EncodeInPieces(original, filter, cuts), encoded) << "seed " << seed;
      EXPECT_EQ(DecodeInPieces(encoded, filter, cuts), original) << "seed " << seed;
    }
  }
}

TEST(BranchFilter, ConvertsWhatItShould) {
  struct Case {
    const char* name;
    BranchFilter filter;
    Bytes in;
    Bytes out;  // after encoding at position 0x100
  };
  // Worked numbers at position 0x100: a near call with displacement 0x10 ends at 0x105, so its
  // target becomes 0x105 + 0x10 = 0x115, stored little-endian as 15 01 00 00; displacement -16 (F0
  // FF FF FF) gives 0xF5. The x64 forms count from the end of their 6- or 7-byte instruction:
  // 0x106 + 1 = 0x107, 0x107 + 2 = 0x109, 0x107 - 1 = 0x106.
  const Case cases[] = {
      {"near call: target made absolute", BranchFilter::kX86, {0xE8, 0x10, 0, 0, 0}, {0xE8, 0x15, 1, 0, 0}},
      {"backward jump", BranchFilter::kX86, {0xE9, 0xF0, 0xFF, 0xFF, 0xFF}, {0xE9, 0xF5, 0, 0, 0}},
      {"far displacement stays", BranchFilter::kX86, {0xE8, 0, 0, 0, 0x12}, {0xE8, 0, 0, 0, 0x12}},
      {"a call cut short stays", BranchFilter::kX86, {0xE8, 0x10, 0}, {0xE8, 0x10, 0}},
      {"call through a pointer, x86: not a form",
       BranchFilter::kX86,
       {0xFF, 0x15, 1, 0, 0, 0},
       {0xFF, 0x15, 1, 0, 0, 0}},
      {"call through a pointer, x64", BranchFilter::kX64, {0xFF, 0x15, 1, 0, 0, 0}, {0xFF, 0x15, 7, 1, 0, 0}},
      {"lea rax, [rip+2]", BranchFilter::kX64, {0x48, 0x8D, 0x05, 2, 0, 0, 0}, {0x48, 0x8D, 0x05, 9, 1, 0, 0}},
      {"mov r8, [rip-1]",
       BranchFilter::kX64,
       {0x4C, 0x8B, 0x05, 0xFF, 0xFF, 0xFF, 0xFF},
       {0x4C, 0x8B, 0x05, 6, 1, 0, 0}},
      {"mov rax, [rbx]: no displacement",
       BranchFilter::kX64,
       {0x48, 0x8B, 0x03, 1, 2, 3, 4},
       {0x48, 0x8B, 0x03, 1, 2, 3, 4}},
      {"no filter", BranchFilter::kNone, {0xE8, 0x10, 0, 0, 0}, {0xE8, 0x10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = c.in;
    // With final set to true, the encoder reports every byte as final.
    EXPECT_EQ(EncodeBranches(data.data(), data.size(), 0x100, c.filter, true), data.size());
    EXPECT_EQ(data, c.out);
    DecodeBranches(data.data(), data.size(), 0x100, c.filter, true);
    EXPECT_EQ(data, c.in);
  }
}

TEST(BranchFilter, RealProgramFilesRoundTripAndPackSmaller) {
  // A few megabytes: enough to show the filter, quick enough under the sanitizers.
  const char* names[] = {"kernel32.dll", "winecfg.exe"};
  size_t tried = 0;
  // Summed packed sizes indexed by the value passed as BranchFilter(f) below; the printouts label
  // 0 no filter, 1 x86, 2 x64, 3 fields apart.
  uint64_t sums[4] = {};
  for (const char* name : names) {
    const Bytes original = ReadAll(kWineLibraries / name);
    if (original.empty()) continue;
    ++tried;
    for (BranchFilter filter : {BranchFilter::kX86, BranchFilter::kX64}) {
      Bytes data = original;
      EncodeBranches(data.data(), data.size(), 0, filter, true);
      EXPECT_NE(data, original) << name;
      std::vector<size_t> cuts;
      // Cuts at 4093 and then every 65539 bytes; neither number is a multiple of 4, so the cuts
      // fall at shifting offsets within instructions.
      for (size_t at = 4093; at < data.size(); at += 65536 + 3) cuts.push_back(at);
      EXPECT_EQ(DecodeInPieces(data, filter, cuts), original) << name;
    }
    EXPECT_EQ(ChooseBranchFilter(name, original.data(), original.size()), BranchFilter::kX64Fields) << name;
    size_t sizes[4];
    for (uint8_t f = 0; f < 4; ++f) {
      // Every block is unpacked and compared before its size is counted, so a smaller size cannot
      // come from a broken block.
      const Bytes block = PackLzmaBlock(original.data(), original.size(), LzmaPackSettings{6, BranchFilter(f)});
      Bytes back(original.size());
      EXPECT_EQ(UnpackLzmaBlock(block.data(), block.size(), back.data(), back.size()), original.size()) << name;
      EXPECT_EQ(back, original) << name;
      sizes[f] = block.size();
      sums[f] += block.size();
    }
    std::printf(
        "[ sizes    ] %-14s %9zu bytes: packed %8zu, x86 filter %8zu (%.2f%%), x64 filter %8zu (%.2f%%), "
        "fields apart %8zu (%.2f%%)\n",
        name, original.size(), sizes[0], sizes[1], 100.0 * sizes[1] / sizes[0], sizes[2], 100.0 * sizes[2] / sizes[0],
        sizes[3], 100.0 * sizes[3] / sizes[0]);
  }
  // The skip comes after the loop, so it fires only when neither file was found, and before the
  // totals, whose ratios divide by sums[0].
  if (tried == 0) GTEST_SKIP() << "Wine's Windows libraries are not installed at " << kWineLibraries;
  std::printf(
      "[ sizes    ] all: packed %llu, x86 filter %llu (%.2f%%), x64 filter %llu (%.2f%%), fields apart %llu (%.2f%%)\n",
      (unsigned long long)sums[0], (unsigned long long)sums[1], 100.0 * sums[1] / sums[0], (unsigned long long)sums[2],
      100.0 * sums[2] / sums[0], (unsigned long long)sums[3], 100.0 * sums[3] / sums[0]);
  // Only the totals over the files found are asserted; per-file sizes are only printed.
  EXPECT_LT(sums[1], sums[0]) << "the x86 filter pays on program code";
  EXPECT_LT(sums[2], sums[0]) << "the x64 filter pays on program code";
  // Apart or in place depends on the file (debug sections, resources); over
  // a solid group of many programs, apart wins clearly (docs/benchmark.md).
  EXPECT_LT(sums[3], sums[0]) << "the x64 filter with its fields apart pays on program code";
}

// Extensions match whatever their case and after a backslash path; MZ at the start picks x86 for a
// name that would not; a longer extension such as .dllx does not match, and a null buffer of size
// 0 is accepted.
TEST(BranchFilter, ChoosesByNameAndContents) {
  const Bytes mz = {'M', 'Z', 0, 0};
  const Bytes text = {'t', 'e', 'x', 't'};
  EXPECT_EQ(ChooseBranchFilter("a.EXE", text.data(), text.size()), BranchFilter::kX86);
  EXPECT_EQ(ChooseBranchFilter("dir\\b.ocx", text.data(), text.size()), BranchFilter::kX86);
  EXPECT_EQ(ChooseBranchFilter("c.sys", text.data(), text.size()), BranchFilter::kX86);
  EXPECT_EQ(ChooseBranchFilter("plugin.bin", mz.data(), mz.size()), BranchFilter::kX86);
  EXPECT_EQ(ChooseBranchFilter("readme.txt", text.data(), text.size()), BranchFilter::kNone);
  EXPECT_EQ(ChooseBranchFilter("a.dllx", text.data(), text.size()), BranchFilter::kNone);
  EXPECT_EQ(ChooseBranchFilter("noext", nullptr, 0), BranchFilter::kNone);
}

}  // namespace
}  // namespace qv
