// The x64 filter with its fields apart: what goes into which stream, exact
// round trips however the code and the output are cut, and the damage a
// reader must notice (a missing field, code beyond the stream's size).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "package/branch_fields.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// Merges in pieces: code handed over `codeStep` bytes at a time (plus what
// the merger left unused), output areas of `outStep` bytes.
bool MergeInPieces(const BranchFieldStreams& s, uint32_t size, size_t codeStep, size_t outStep, Bytes* out) {
  BranchFieldMerger merger;
  merger.Begin(size, s.targets.data(), s.targets.size(), s.addresses.data(), s.addresses.size());
  out->clear();
  size_t handed = 0, used = 0;  // code handed over so far; code used so far
  Bytes area(outStep);
  for (int rounds = 0; rounds < 1000000; ++rounds) {
    handed = std::min(s.code.size(), std::max(handed, used) + codeStep);
    const bool codeEnd = handed == s.code.size();
    size_t codeUsed = 0, made = 0;
    if (!merger.Merge(s.code.data() + used, handed - used, codeEnd, area.data(), area.size(), &codeUsed, &made)) {
      return false;
    }
    used += codeUsed;
    out->insert(out->end(), area.begin(), area.begin() + made);
    if (codeEnd && used == s.code.size() && made == 0) return merger.Finished();
  }
  return false;
}

Bytes MadeUpCode(size_t n, uint32_t seed) {
  // Bytes that begin forms and complete them, overlapping and cut.
  const uint8_t alphabet[] = {0xE8, 0xE9, 0x0F, 0x84, 0x8F, 0xFF, 0x15, 0x25, 0x48, 0x4C,
                              0x41, 0x8B, 0x8D, 0x10, 0xB6, 0x05, 0x0D, 0x00, 0xFF, 0x90};
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = alphabet[rng() % sizeof alphabet];
  return out;
}

TEST(BranchFields, EachFormsFieldGoesToItsStream) {
  struct Case {
    const char* name;
    Bytes in;  // at stream position 0
    Bytes code, targets, addresses;
  };
  const Case cases[] = {
      {"call: made absolute", {0xE8, 0x10, 0, 0, 0}, {0xE8}, {0, 0, 0, 0x15}, {}},
      {"jump back", {0x90, 0xE9, 0xF0, 0xFF, 0xFF, 0xFF}, {0x90, 0xE9}, {0xFF, 0xFF, 0xFF, 0xF6}, {}},
      {"far call: as it is", {0xE8, 0, 0, 0, 0x12}, {0xE8}, {0x12, 0, 0, 0}, {}},
      {"conditional jump: as it is", {0x0F, 0x84, 0x10, 0, 0, 0}, {0x0F, 0x84}, {0, 0, 0, 0x10}, {}},
      {"call through a pointer", {0xFF, 0x15, 1, 0, 0, 0}, {0xFF, 0x15}, {}, {0, 0, 0, 7}},
      {"lea rax, [rip+2]", {0x48, 0x8D, 0x05, 2, 0, 0, 0}, {0x48, 0x8D, 0x05}, {}, {0, 0, 0, 9}},
      {"mov r8, [rip-1]", {0x4C, 0x8B, 0x05, 0xFF, 0xFF, 0xFF, 0xFF}, {0x4C, 0x8B, 0x05}, {}, {0, 0, 0, 6}},
      {"mov eax, [rip] (no REX.W): no field", {0x41, 0x8B, 0x05, 1, 0, 0, 0}, {0x41, 0x8B, 0x05, 1, 0, 0, 0}, {}, {}},
      {"mov rax, [rbx]: no field", {0x48, 0x8B, 0x03, 1, 2, 3, 4}, {0x48, 0x8B, 0x03, 1, 2, 3, 4}, {}, {}},
      {"a call cut short", {0x90, 0xE8, 0x10, 0}, {0x90, 0xE8, 0x10, 0}, {}, {}},
      {"REX before a conditional jump", {0x48, 0x0F, 0x85, 1, 0, 0, 0}, {0x48, 0x0F, 0x85}, {0, 0, 0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BranchFieldStreams s;
    SplitBranchFields(c.in.data(), c.in.size(), &s);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(s.targets, c.targets);
    EXPECT_EQ(s.addresses, c.addresses);
    Bytes back;
    EXPECT_TRUE(MergeInPieces(s, static_cast<uint32_t>(c.in.size()), 64, 64, &back));
    EXPECT_EQ(back, c.in);
  }
}

TEST(BranchFields, RoundTripsHoweverTheCodeAndOutputAreCut) {
  for (uint32_t seed = 0; seed < 40; ++seed) {
    const Bytes original = MadeUpCode(20 + seed * 53, seed);
    BranchFieldStreams s;
    SplitBranchFields(original.data(), original.size(), &s);
    EXPECT_FALSE(s.targets.empty() && s.addresses.empty()) << "seed " << seed << ": these bytes hold forms";
    for (size_t codeStep : {size_t(1), size_t(3), size_t(4), size_t(9), size_t(4096)}) {
      for (size_t outStep : {size_t(8), size_t(13), size_t(4096)}) {
        Bytes back;
        EXPECT_TRUE(MergeInPieces(s, static_cast<uint32_t>(original.size()), codeStep, outStep, &back))
            << "seed " << seed << ", code step " << codeStep << ", out step " << outStep;
        EXPECT_EQ(back, original) << "seed " << seed << ", code step " << codeStep << ", out step " << outStep;
      }
    }
  }
}

TEST(BranchFields, StreamsThatDoNotFitTogetherAreFound) {
  const Bytes original = MadeUpCode(3000, 99);
  BranchFieldStreams good;
  SplitBranchFields(original.data(), original.size(), &good);
  ASSERT_FALSE(good.targets.empty());
  const uint32_t size = static_cast<uint32_t>(original.size());
  Bytes back;

  BranchFieldStreams missing = good;  // the last field is gone
  missing.targets.resize(missing.targets.size() - 4);
  EXPECT_FALSE(MergeInPieces(missing, size, 100, 100, &back));

  BranchFieldStreams spare = good;  // a field no form takes
  spare.addresses.insert(spare.addresses.end(), {1, 2, 3, 4});
  EXPECT_FALSE(MergeInPieces(spare, size, 100, 100, &back));

  BranchFieldStreams longer = good;  // code beyond the stream's size
  longer.code.push_back(0x90);
  EXPECT_FALSE(MergeInPieces(longer, size, 100, 100, &back));

  EXPECT_FALSE(MergeInPieces(good, size + 1, 100, 100, &back)) << "a stream said to be longer than its code";
}

}  // namespace
}  // namespace qv
