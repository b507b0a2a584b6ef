// PackBlock round trips on inputs that stress the packer's choices: empty and
// tiny inputs, long runs, repeats far back, incompressible data, text that
// fits 7-bit literals and mixtures of all of these, at several levels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "package/block_format.h"
#include "package/block_packer.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t TestSeed() {
  // The lambda runs once per process, so every test builds its generator from the same seed. The
  // printed line allows a failing run to be replayed.
  static const uint32_t seed = [] {
    uint32_t s = std::random_device{}();
    // strtoul with base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal.
    if (const char* env = std::getenv("QV_TEST_SEED")) s = uint32_t(std::strtoul(env, nullptr, 0));
    std::printf("block packer tests: seed %u (replay with QV_TEST_SEED=%u)\n", s, s);
    return s;
  }();
  return seed;
}

Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes out(n);
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

// All the words are ASCII, so every byte is below 0x80 and fits a 7-bit literal; the text is cut
// to exactly n bytes.
Bytes Words(std::mt19937& rng, size_t n) {
  static const char* const kWords[] = {"the ",    "package ", "installer ", "file ", "of ",
                                       "folder ", "and ",     "License ",   "\n",    "GNU ",
                                       "copy ",   "Windows ", "setup ",     "a ",    "is "};
  std::string s;
  while (s.size() < n) s += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

struct Input {
  const char* name;
  std::function<Bytes(std::mt19937&)> make;
};

const Input kInputs[] = {
    {"empty", [](std::mt19937&) { return Bytes(); }},
    {"one byte", [](std::mt19937&) { return Bytes{0x5A}; }},
    {"one zero byte", [](std::mt19937&) { return Bytes{0}; }},
    {"three bytes", [](std::mt19937&) { return Bytes{1, 2, 3}; }},
    {"four bytes", [](std::mt19937&) { return Bytes{0xFF, 0xFF, 0xFF, 0xFF}; }},
    {"all zeros", [](std::mt19937&) { return Bytes(100000, 0); }},
    {"one repeated byte", [](std::mt19937&) { return Bytes(70001, 0xC7); }},
    {"random", [](std::mt19937& rng) { return RandomBytes(rng, 40000); }},
    {"random, odd size", [](std::mt19937& rng) { return RandomBytes(rng, 4099); }},
    {"text of width 7", [](std::mt19937& rng) { return Words(rng, 40000); }},
    {"bytes 80 to FF only",
     [](std::mt19937& rng) {
       Bytes b = Words(rng, 30000);
       // Setting the high bit keeps the text's repeats but moves every byte into 0x80 to 0xFF,
       // which a 7-bit literal covers only with a nonzero base.
       for (auto& c : b) c = uint8_t(c | 0x80);
       return b;
     }},
    {"long repeat far back",
     [](std::mt19937& rng) {
       Bytes block = RandomBytes(rng, 5000);
       Bytes out = block;
       Bytes filler(300000, 0);  // the repeat is 300 KB back; mostly zeros keep the test quick
       for (size_t i = 0; i < filler.size(); i += 4096) filler[i] = uint8_t(rng());
       out.insert(out.end(), filler.begin(), filler.end());
       out.insert(out.end(), block.begin(), block.end());
       return out;
     }},
    {"repeats at every bonus distance",
     [](std::mt19937& rng) {
       // Each step copies 9 bytes from d back at that moment, then adds 7 random bytes. The
       // distances sit at both ends of each bonus range, and 151000 starting bytes let 150000
       // reach back.
       Bytes out = RandomBytes(rng, 151000);
       for (size_t d : {3, 60, 127, 128, 600, 638, 639, 14334, 14335, 65535, 65536, 150000}) {
         const size_t from = out.size() - d;
         for (size_t len = 0; len < 9; ++len) out.push_back(out[from + len]);
         Bytes gap = RandomBytes(rng, 7);
         out.insert(out.end(), gap.begin(), gap.end());
       }
       return out;
     }},
    {"mixed text, zeros, random and repeats",
     [](std::mt19937& rng) {
       Bytes out;
       for (int i = 0; i < 40; ++i) {
         Bytes part;
         // Five kinds of part are chosen at random. Case 3 copies 50 earlier bytes only once more
         // than 100 exist, and adds nothing otherwise.
         switch (rng() % 5) {
           case 0: part = Words(rng, rng() % 5000); break;
           case 1: part = Bytes(rng() % 3000, 0); break;
           case 2: part = RandomBytes(rng, rng() % 2000); break;
           case 3:
             if (out.size() > 100) {
               size_t from = rng() % (out.size() - 50);
               part.assign(out.begin() + ptrdiff_t(from), out.begin() + ptrdiff_t(from + 50));
             }
             break;
           default:
             // Two of every three bytes are zero, with random bytes between them: a run-like
             // pattern that is not a plain run.
             for (size_t k = rng() % 4000; k > 0; --k) part.push_back(uint8_t(k % 3 ? 0 : rng()));
         }
         out.insert(out.end(), part.begin(), part.end());
       }
       return out;
     }},
};

// For each input and each level, the test checks the header size, that the payload is whole words,
// that the stored checksum equals BlockChecksum of the input, and that the block round-trips.
TEST(PackBlock, RoundTripsAtSeveralLevels) {
  std::mt19937 rng(TestSeed());
  for (const auto& input : kInputs) {
    const Bytes data = input.make(rng);
    for (int level : {1, 6, 9}) {
      SCOPED_TRACE(std::string(input.name) + ", level " + std::to_string(level));
      const Bytes block = PackBlock(data.data(), data.size(), PackOptions{level});
      ASSERT_GE(block.size(), kBlockHeaderSize);
      EXPECT_EQ((block.size() - kBlockHeaderSize) % 4, 0u);
      uint32_t size = 0;
      ASSERT_TRUE(ReadBlockUnpackedSize(block.data(), block.size(), &size));
      EXPECT_EQ(size, data.size());
      uint32_t checksum = 0;
      std::memcpy(&checksum, block.data() + kBlockChecksumOffset, 4);  // host is little-endian
      EXPECT_EQ(checksum, BlockChecksum(data.data(), data.size()));
      if (data.empty()) continue;  // an empty block unpacks to 0 bytes, the failure result
      Bytes out(data.size());
      ASSERT_EQ(UnpackBlock(block.data(), block.size(), out.data(), out.size()), data.size());
      EXPECT_EQ(out, data);
    }
  }
}

TEST(PackBlock, CompressesWhatRepeatsAndNotMuchMore) {
  std::mt19937 rng(TestSeed());
  const Bytes zeros(300000, 0);
  const Bytes random = RandomBytes(rng, 100000);
  const Bytes text = Words(rng, 200000);
  const Bytes zerosBlock = PackBlock(zeros.data(), zeros.size(), PackOptions{});
  const Bytes randomBlock = PackBlock(random.data(), random.size(), PackOptions{});
  const Bytes textBlock = PackBlock(text.data(), text.size(), PackOptions{});
  // 300000 zeros must pack below 100 bytes. For 100000 random bytes the limit works out to 100000
  // + 500 + 64 = 100564 bytes.
  EXPECT_LT(zerosBlock.size(), 100u);
  // Incompressible data goes as raw runs: at most a little over its size.
  EXPECT_LT(randomBlock.size(), random.size() + random.size() / 200 + 64);
  // Text from the small word list must pack to less than a quarter of its size.
  EXPECT_LT(textBlock.size(), text.size() / 4);
}

TEST(PackBlock, LevelsOutsideTheRangeAreClamped) {
  std::mt19937 rng(TestSeed());
  const Bytes text = Words(rng, 20000);
  // Only the outcome is checked: blocks packed at these out-of-range levels must still unpack to
  // the input.
  for (int level : {-5, 0, 10, 1000}) {
    const Bytes block = PackBlock(text.data(), text.size(), PackOptions{level});
    Bytes out(text.size());
    EXPECT_EQ(UnpackBlock(block.data(), block.size(), out.data(), out.size()), text.size());
    EXPECT_EQ(out, text);
  }
}

}  // namespace
}  // namespace qv
