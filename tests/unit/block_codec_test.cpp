// Decoder tests from hand-made streams: every code of the block format, and
// damaged blocks of every kind. Buffers are sized exactly so that ASan sees any
// read or write outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "block_stream_writer.h"
#include "package/block_format.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::StreamWriter;

Bytes RandomBytes(size_t n, uint32_t seed) {
  // A fixed seed makes every case reproducible; each byte is the low 8 bits of one generator
  // output.
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

// The reference for a copy: one byte at a time from d back.
void CopyRef(Bytes& out, size_t d, size_t n) {
  // Copying one byte at a time makes overlapping copies repeat their pattern. With d=1 and n=3
  // after "a", the output becomes "aaaa".
  for (size_t i = 0; i < n; ++i) out.push_back(out[out.size() - d]);
}

// Unpacks into an area of exactly `capacity` bytes.
uint32_t Unpack(const Bytes& block, size_t capacity, Bytes* out) {
  out->assign(capacity, 0xEE);
  // A copy of exactly the block's size, so that a read past it is caught.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[block.size()]);
  // The memcpy is skipped for an empty block; exact is still a valid allocation of size 0.
  if (!block.empty()) std::memcpy(exact.get(), block.data(), block.size());
  // At least one byte is allocated so that the area pointer is not null even when capacity is 0;
  // the decoder is still told 0.
  std::unique_ptr<uint8_t[]> area(new uint8_t[capacity ? capacity : 1]);
  // The decoder returns the number of bytes it unpacked, and 0 on any failure.
  uint32_t n = UnpackBlock(exact.get(), block.size(), area.get(), capacity);
  std::memcpy(out->data(), area.get(), capacity);
  return n;
}

// --- checksum -------------------------------------------------------------

struct ChecksumCase {
  std::string data;
  uint32_t expected;
};

TEST(BlockChecksum, KnownValues) {
  // The blocks of fewer than four bytes give 0, which the test of short output below relies on.
  const ChecksumCase cases[] = {
      {"abcd", 0xACA5A6A2u},
      {"abcde", 0xD8C2CCC1u},
      {"abc", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlockChecksum(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()),
              c.expected)
        << c.data;
  }
}

TEST(BlockChecksum, FinalWordOverlapsAndMixIsNotARotation) {
  // "abcde": words 64636261 then the last four bytes 65646362.
  auto mix = [](uint32_t s, uint32_t w) { return (s + w) ^ (2 * w + 1 + (w >> 31)); };
  EXPECT_EQ(mix(mix(0, 0x64636261u), 0x65646362u), 0xD8C2CCC1u);
  const uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // s = FFFFFFFF, f(FFFFFFFF) = 0.
  EXPECT_EQ(BlockChecksum(ones, 4), 0xFFFFFFFFu);
  const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
  // Seven bytes give two words, bytes 1 to 4 and bytes 4 to 7, which share one byte.
  EXPECT_EQ(BlockChecksum(seven, 7), mix(mix(0, 0x04030201u), 0x07060504u));
}

// --- the worked start -----------------------------------------------------

TEST(UnpackBlock, WorkedStartOfAStream) {
  StreamWriter w;
  // The first 32 bits of the stream, given as one word so that its byte order in the block can be
  // checked below.
  w.Bits(0x20C288A1u, 32);
  // The word goes on: 001 0001 is a zero byte, 01 00 00 a repeat match of
  // length 2 from the initial last offset 1, and its last bit 1 starts a
  // literal whose 8 bits are in the next word.
  w.Bits(0x42, 8).End();
  // The four codes of the word give 0x0A, a zero byte and two copied zeros; the literal 0x42 then
  // ends the output.
  const Bytes expected = {0x0A, 0, 0, 0, 0x42};
  Bytes block = w.BlockFor(expected);
  ASSERT_GE(block.size(), 14u);
  // The stream's first word is expected at bytes 10 to 13, low byte first.
  EXPECT_EQ(Bytes(block.begin() + 10, block.begin() + 14), (Bytes{0xA1, 0x88, 0xC2, 0x20}));
  Bytes out;
  EXPECT_EQ(Unpack(block, expected.size(), &out), expected.size());
  EXPECT_EQ(out, expected);
}

// --- every code -----------------------------------------------------------

struct GoodCase {
  const char* name;
  // Each case writes the codes and, alongside, the bytes they must produce, so the expected output
  // comes from reference code rather than from the decoder.
  std::function<void(StreamWriter&, Bytes&)> build;  // writes the stream and its output
};

void Literals(StreamWriter& w, Bytes& e, const Bytes& bytes) {
  for (uint8_t b : bytes) {
    // Literals of width 8 decode only after a width-8 code; the bad case "literal before any
    // literal-width code" shows that a block without one fails.
    w.Literal(b, 8);
    e.push_back(b);
  }
}

void Raw(StreamWriter& w, Bytes& e, const Bytes& bytes) {
  w.RawRuns(bytes);
  e.insert(e.end(), bytes.begin(), bytes.end());
}

// The length bonus table, written out here rather than taken from the header.
uint32_t BonusFromTable(uint32_t offset) {
  struct Range {
    uint32_t first, last, bonus;
  };
  const Range table[] = {{1, 127, 4}, {128, 638, 0}, {639, 14334, 1}, {14335, 65535, 2},
                         {65536, 0xFFFFFFFFu, 3}};
  for (const auto& r : table) {
    if (offset >= r.first && offset <= r.last) return r.bonus;
  }
  ADD_FAILURE() << "no bonus for offset " << offset;
  return 0;
}

// An own-offset match: the stream carries length - bonus.
void OwnMatch(StreamWriter& w, Bytes& e, uint32_t offset, uint32_t length, unsigned indexWidth) {
  // For example, offset 100 with length 6 is written as length 2, because that range's bonus is 4.
  w.Match(offset, length - BonusFromTable(offset), indexWidth);
  CopyRef(e, offset, length);
}

const GoodCase kGoodCases[] = {
    {"width 8 literals",
     [](StreamWriter& w, Bytes& e) { w.Width8(); Literals(w, e, {'H', 'i', 0x00, 0xFF}); }},
    {"width 7 base 0A spans 0A to 89",
     [](StreamWriter& w, Bytes& e) {
       // Each decoded byte is the 7-bit value plus the base: 0 + 0x0A = 0x0A, 127 + 0x0A = 0x89
       // and 0x36 + 0x0A = 0x40.
       w.Width7(0x0A).Literal(0, 7).Literal(127, 7).Literal(0x36, 7);
       e = {0x0A, 0x89, 0x40};
     }},
    {"width 7 base wraps past FF",
     [](StreamWriter& w, Bytes& e) {
       // The sum keeps only its low byte: 0x0F + 0xF0 = 0xFF, 0x10 + 0xF0 = 0x100, which becomes
       // 0x00, and 0x7F + 0xF0 = 0x16F, which becomes 0x6F.
       w.Width7(0xF0).Literal(0x0F, 7).Literal(0x10, 7).Literal(0x7F, 7);
       e = {0xFF, 0x00, 0x6F};
     }},
    {"width changes mid stream",
     [](StreamWriter& w, Bytes& e) {
       // A width code holds until the next one, so literals read 8 bits, then 7 bits on base 0x61,
       // then 8 again.
       w.Width8().Literal(0xC3, 8);
       w.Width7(0x61).Literal(0, 7).Literal(1, 7).Literal(2, 7);
       w.Width8().Literal(0xFF, 8);
       w.Width7(0).Literal(0x7F, 7);
       e = {0xC3, 'a', 'b', 'c', 0xFF, 0x7F};
     }},
    {"zero byte and one-byte copies from 1 to 14",
     [](StreamWriter& w, Bytes& e) {
       w.Width8();
       // The 14 literals come first so that a one-byte copy can reach back as far as 14 bytes.
       Literals(w, e, RandomBytes(14, 1));
       w.ZeroByte();
       e.push_back(0);
       for (uint32_t d = 1; d <= 14; ++d) {
         w.ByteCopy(d);
         CopyRef(e, d, 1);
       }
     }},
    {"single raw run", [](StreamWriter& w, Bytes& e) { Raw(w, e, RandomBytes(256, 2)); }},
    {"chained raw runs between literals",
     [](StreamWriter& w, Bytes& e) {
       w.Width8();
       Literals(w, e, {'x'});
       Raw(w, e, RandomBytes(768, 3));
       Literals(w, e, {'y'});
       Raw(w, e, RandomBytes(256, 4));
     }},
    {"short matches of every length",
     [](StreamWriter& w, Bytes& e) {
       w.Width8();
       Literals(w, e, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
       // Pairs of {offset, length}. Offset 127 reaches past the 8 letters plus the copies made so
       // far, so a raw run is inserted first to give it room.
       const uint32_t shorts[][2] = {{3, 2}, {8, 3}, {1, 4}, {5, 5}, {127, 5}};
       for (auto& s : shorts) {
         if (s[0] > e.size()) Raw(w, e, RandomBytes(256, 5));
         w.Short(s[0], s[1]);
         CopyRef(e, s[0], s[1]);
       }
     }},
    {"repeat match takes the short match's offset, not a byte copy's",
     [](StreamWriter& w, Bytes& e) {
       w.Width8();
       Literals(w, e, {1, 2, 3, 4, 5, 6});
       w.Short(4, 2);
       CopyRef(e, 4, 2);
       w.ByteCopy(1);
       CopyRef(e, 1, 1);
       // After Short(4, 2) and ByteCopy(1), the repeat still copies from 4 back, so a one-byte
       // copy does not replace the last offset.
       w.Repeat(7);
       CopyRef(e, 4, 7);
     }},
    {"repeat match takes an own offset",
     [](StreamWriter& w, Bytes& e) {
       Raw(w, e, RandomBytes(512, 6));
       OwnMatch(w, e, 300, 9, 8);
       w.Width8();
       Literals(w, e, {7});
       w.Repeat(2);
       // The literal between the two matches does not reset the last offset either; the repeat
       // reaches back 300 bytes again.
       CopyRef(e, 300, 2);
     }},
    {"own offsets in every bonus range",
     [](StreamWriter& w, Bytes& e) {
       // The offsets sit at both ends of each bonus range. The shortest length, bonus + 2, is
       // written in the stream as 2.
       Raw(w, e, RandomBytes(256 * 400, 7));  // 102400 bytes to reach back into
       const uint32_t offsets[] = {1,     2,     100,   127,   128,   500,   638,
                                   639,   640,   14334, 14335, 30000, 65535, 65536,
                                   65537, 99999, 102400};
       for (uint32_t off : offsets) {
         uint32_t shortest = BonusFromTable(off) + 2;
         OwnMatch(w, e, off, shortest, 8);
         OwnMatch(w, e, off, shortest + 37, 8);
       }
     }},
    {"index width changes with 4-, 5- and 6-bit fields",
     [](StreamWriter& w, Bytes& e) {
       Raw(w, e, RandomBytes(256 * 300, 8));
       // Each OwnMatch is written with the index width just set, so the decoder must switch widths
       // between matches.
       w.IndexWidth(1, 4);
       OwnMatch(w, e, 300, 10, 4);
       OwnMatch(w, e, 17, 6, 4);
       w.IndexWidth(2, 12);
       OwnMatch(w, e, 5000, 20, 12);
       OwnMatch(w, e, 4095, 3, 12);
       w.IndexWidth(3, 20);
       OwnMatch(w, e, 70000, 5, 20);
       w.IndexWidth(1, 0);
       OwnMatch(w, e, 130, 4, 0);
       w.IndexWidth(3, 33);  // wider than any offset: the high part is 0
       OwnMatch(w, e, 76000, 8, 33);
       w.IndexWidth(2, 16);
       OwnMatch(w, e, 65536, 5, 16);
     }},
    {"overlapping copies repeat their pattern",
     [](StreamWriter& w, Bytes& e) {
       w.Width8();
       // Pairs of {offset, length}, each longer than its offset so the copy overlaps itself. {4,
       // 100000} repeats a 4-byte pattern far beyond the fresh 16 bytes.
       const uint32_t copies[][2] = {{1, 300}, {2, 41}, {3, 40}, {5, 33}, {6, 16}, {7, 100},
                                     {8, 64},  {9, 50}, {15, 17}, {16, 90}, {4, 100000}};
       uint32_t seed = 90;
       for (auto& c : copies) {
         Literals(w, e, RandomBytes(16, seed++));  // a fresh pattern for each copy
         OwnMatch(w, e, c[0], c[1], 8);
       }
       // A short match after many own offsets checks that the short code still reads its own
       // offset.
       w.Short(6, 5);
       CopyRef(e, 6, 5);
     }},
    {"long match ends exactly at the end of the output",
     [](StreamWriter& w, Bytes& e) {
       w.Width8();
       Literals(w, e, RandomBytes(16, 10));
       // The second match finishes exactly at the last byte of an area sized to the expected
       // output.
       OwnMatch(w, e, 10, 12, 8);
       OwnMatch(w, e, 3, 29, 8);
     }},
    {"end code in the last bits of the last word",
     [](StreamWriter& w, Bytes& e) {
       w.Width8();
       // Zero bytes are added until the stream sits 20 bits into a word, so the end code falls
       // among that word's last bits.
       while (w.BitCount() % 32 != 20) {
         w.ZeroByte();
         e.push_back(0);
       }
     }},
};

TEST(UnpackBlock, EveryCodeOfTheFormat) {
  for (const auto& c : kGoodCases) {
    SCOPED_TRACE(c.name);
    StreamWriter w;
    Bytes expected;
    c.build(w, expected);
    w.End();
    const Bytes block = w.BlockFor(expected);
    // The stream after the header fills whole 32-bit words.
    ASSERT_EQ((block.size() - kBlockHeaderSize) % 4, 0u);
    Bytes out;
    EXPECT_EQ(Unpack(block, expected.size(), &out), expected.size());
    EXPECT_EQ(out, expected);
    // With the 8 spare bytes that the installer's callers add.
    EXPECT_EQ(Unpack(block, expected.size() + 8, &out), expected.size());
    // Only the first expected.size() bytes are compared; the spare bytes are not checked.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    uint32_t size = 0;
    EXPECT_TRUE(ReadBlockUnpackedSize(block.data(), block.size(), &size));
    EXPECT_EQ(size, expected.size());
  }
}

// Block(5, 0) stores the size 5 and a checksum field of 0, which the decoder treats as "no check".
TEST(UnpackBlock, ChecksumZeroIsNotChecked) {
  StreamWriter w;
  w.Width8().Literal('q', 8).Literal('r', 8).Literal('s', 8).Literal('t', 8).Literal('u', 8).End();
  Bytes out;
  EXPECT_EQ(Unpack(w.Block(5, 0), 5, &out), 5u);
  EXPECT_EQ(out, (Bytes{'q', 'r', 's', 't', 'u'}));
}

TEST(UnpackBlock, ShortOutputWithChecksumZeroSucceeds) {
  StreamWriter w;
  w.Width8().Literal('a', 8).Literal('b', 8).Literal('c', 8).End();
  Bytes out;
  EXPECT_EQ(Unpack(w.Block(3, 0), 3, &out), 3u);
  // Fewer than 4 bytes have checksum 0, so any other value fails.
  EXPECT_EQ(Unpack(w.Block(3, 1), 3, &out), 0u);
}

TEST(UnpackBlock, ChecksumMismatchKeepsTheDecodedBytes) {
  StreamWriter w;
  w.Width8().Literal('w', 8).Literal('x', 8).Literal('y', 8).Literal('z', 8).End();
  const Bytes expected = {'w', 'x', 'y', 'z'};
  Bytes block = w.BlockFor(expected);
  // Flipping one bit of the stored checksum makes it differ from the checksum of "wxyz".
  block[kBlockChecksumOffset] ^= 1;
  Bytes out;
  EXPECT_EQ(Unpack(block, 4, &out), 0u);
  // The area still holds the decoded bytes, so decoding finishes before the checksum is compared.
  EXPECT_EQ(out, expected);
}

// --- damaged blocks -------------------------------------------------------

struct BadCase {
  const char* name;
  std::function<Bytes()> block;
  // The size of the area handed to the decoder, chosen per case so that the damage, not a lack of
  // room, is what fails (unless room is the point).
  size_t capacity;
};

// A block whose stream is built by `build`, with header size `size` and no check.
Bytes Stream(uint32_t size, const std::function<void(StreamWriter&)>& build) {
  StreamWriter w;
  build(w);
  return w.Block(size, 0);
}

// A valid 4-byte block that several bad cases take and damage one part of.
Bytes GoodBlock() {
  StreamWriter w;
  w.Width8().Literal('g', 8).Literal('o', 8).Literal('o', 8).Literal('d', 8).End();
  return w.BlockFor({'g', 'o', 'o', 'd'});
}

const BadCase kBadCases[] = {
    {"no magic", [] { Bytes b = GoodBlock(); b[1] = 'D'; return b; }, 4},
    {"shorter than the header", [] { Bytes b = GoodBlock(); b.resize(9); return b; }, 4},
    {"empty", [] { return Bytes(); }, 4},
    {"unpacks to nothing", [] { return Stream(0, [](StreamWriter& w) { w.Width8().End(); }); }, 4},
    {"literal before any literal-width code",
     [] { return Stream(1, [](StreamWriter& w) { w.Literal(5, 8).End(); }); }, 1},
    {"short match before the start",
     [] { return Stream(3, [](StreamWriter& w) { w.Width8().Literal(1, 8).Short(2, 2).End(); }); },
     3},
    {"own offset before the start",
     [] {
       return Stream(9, [](StreamWriter& w) {
         w.Width8().Literal(1, 8).Literal(2, 8).Literal(3, 8).Match(200, 4, 8).End();
       });
     },
     9},
    {"own offset zero",
     [] {
       return Stream(9, [](StreamWriter& w) {
         // Written bit by bit rather than with Match, so the offset field can be 0.
         w.Width8().Literal(1, 8).Bits(0b01, 2).Gamma(3).Bits(0, 8).Gamma(4).End();
       });
     },
     9},
    {"repeat match at the start (last offset 1)",
     [] { return Stream(2, [](StreamWriter& w) { w.Width8().Repeat(2).End(); }); }, 2},
    {"one-byte copy before the start",
     [] { return Stream(2, [](StreamWriter& w) { w.Width8().Literal(1, 8).ByteCopy(2).End(); }); },
     2},
    {"literal beyond the unpacked size",
     [] {
       return Stream(2, [](StreamWriter& w) {
         w.Width8().Literal(1, 8).Literal(2, 8).Literal(3, 8).End();
       });
     },
     3},
    {"unpacked size beyond the area",
     [] { return Stream(3, [](StreamWriter& w) { w.Width8().Literal(1, 8).End(); }); }, 2},
    {"match beyond the area",
     [] { return Stream(5, [](StreamWriter& w) { w.Width8().Literal(1, 8).Short(1, 5).End(); }); },
     5},
    {"long match beyond the area",
     [] {
       return Stream(40, [](StreamWriter& w) {
         w.Width8().Literal(1, 8).Literal(2, 8).Match(2, 36, 8).End();
       });
     },
     40},
    {"zero byte beyond the area",
     [] { return Stream(1, [](StreamWriter& w) { w.Width8().ZeroByte().ZeroByte().End(); }); },
     1},
    {"raw run beyond the area",
     [] { return Stream(255, [](StreamWriter& w) { w.RawRuns(Bytes(256, 7)).End(); }); }, 255},
    {"stream ends short of the unpacked size",
     [] { return Stream(5, [](StreamWriter& w) { w.Width8().Literal(1, 8).End(); }); }, 5},
    {"no end code: the stream runs past the block",
     [] {
       return Stream(64, [](StreamWriter& w) {
         w.Width8();
         while (w.BitCount() % 32 != 0) w.Literal(0xFF, 8);
       });
     },
     64},
    {"gamma number cut off by the end of the block",
     [] {
       return Stream(64, [](StreamWriter& w) {
         w.Width8().Literal(1, 8).Bits(0b01, 2);
         while (w.BitCount() % 32 != 0) w.Bit(1);
       });
     },
     64},
    {"last word cut short",
     [] { Bytes b = GoodBlock(); b.pop_back(); return b; }, 4},
    {"last word missing",
     [] {
       StreamWriter w;
       w.Width8();
       for (int i = 0; i < 6; ++i) w.Literal('a' + i, 8);
       w.End();
       Bytes b = w.Block(6, 0);
       b.resize(b.size() - 4);
       return b;
     },
     6},
    {"gamma number longer than 32 bits",
     [] {
       return Stream(8, [](StreamWriter& w) {
         // A length of 2^40 cannot be held in the 32 bits a gamma number may take.
         w.Width8().Literal(1, 8).Repeat(uint64_t(1) << 40).End();
       });
     },
     8},
    {"index width 40 with a high offset part",
     [] {
       return Stream(8, [](StreamWriter& w) {
         // With a 40-bit field and a nonzero high part, the offset exceeds 32 bits.
         w.Width8().Literal(1, 8).IndexWidth(3, 40).Bits(0b01, 2).Gamma(4).Bits(1, 40).Gamma(2).End();
       });
     },
     8},
};

TEST(UnpackBlock, DamagedBlocksReturnZero) {
  for (const auto& c : kBadCases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    EXPECT_EQ(Unpack(c.block(), c.capacity, &out), 0u);
  }
}

TEST(UnpackBlock, MissingBlockOrAreaReturnsZero) {
  const Bytes block = GoodBlock();
  uint8_t area[12];
  // A null block, a null area, or a null pointer passed to ReadBlockUnpackedSize gives the failure
  // result, while the same block with a real area unpacks its 4 bytes.
  EXPECT_EQ(UnpackBlock(nullptr, block.size(), area, sizeof area), 0u);
  EXPECT_EQ(UnpackBlock(block.data(), block.size(), nullptr, sizeof area), 0u);
  EXPECT_EQ(UnpackBlock(block.data(), block.size(), area, sizeof area), 4u);
  EXPECT_FALSE(ReadBlockUnpackedSize(nullptr, 10, nullptr));
}

// Every prefix of a good block that loses a whole word fails; extra trailing
// bytes after the last word do not matter.
TEST(UnpackBlock, TruncationAndTrailingBytes) {
  StreamWriter w;
  w.Width8();
  Bytes expected;
  Literals(w, expected, RandomBytes(40, 11));
  OwnMatch(w, expected, 30, 50, 8);
  w.End();
  Bytes block = w.BlockFor(expected);
  Bytes out;
  // Each cut removes from 1 byte up to the whole payload after the header, so every partial and
  // missing word is tried.
  for (size_t cut = 1; cut <= block.size() - kBlockHeaderSize; ++cut) {
    Bytes shorter(block.begin(), block.end() - ptrdiff_t(cut));
    EXPECT_EQ(Unpack(shorter, expected.size(), &out), 0u) << "cut " << cut;
  }
  // One byte after the last word is ignored.
  block.push_back(0x55);
  EXPECT_EQ(Unpack(block, expected.size(), &out), expected.size());
}

}  // namespace
}  // namespace qv
