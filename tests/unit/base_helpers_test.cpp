// The small text, path, number and byte helpers that every layer shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "base/little_endian.h"
#include "base/path.h"
#include "base/text.h"

namespace qv {
namespace {

// Each row gives a text, a character set, and the results of trimming the front, the back and both
// ends; every character in the set counts, and nothing else does.
TEST(Trim, DropsOnlyTheCharactersOfTheSet) {
  struct Case {
    const char* text;
    const char* set;
    const char* leading;
    const char* trailing;
    const char* both;
  };
  const Case cases[] = {
      {"  a b \t", " \t", "a b \t", "  a b", "a b"},
      {" \t ", " \t", "", "", ""},
      {"", " \t", "", "", ""},
      {"x", " \t", "x", "x", "x"},
      // Link names drop spaces only: a tab stays.
      {"  Help me  ", " ", "Help me  ", "  Help me", "Help me"},
      {"\tHelp\t", " ", "\tHelp\t", "\tHelp\t", "\tHelp\t"},
      {"   ", " ", "", "", ""},
      // Blanks inside stay.
      {" \ta \t b\t ", " \t", "a \t b\t ", " \ta \t b", "a \t b"},
      // The damaged-installation text's padding.
      {"is damaged.   ", " ", "is damaged.   ", "is damaged.", "is damaged."},
  };
  for (const Case& c : cases) {
    // The text is quoted in the trace so that rows made only of blanks can be told apart in
    // failure output.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(TrimLeading(c.text, c.set), c.leading);
    EXPECT_EQ(TrimTrailing(c.text, c.set), c.trailing);
    EXPECT_EQ(Trim(c.text, c.set), c.both);
  }
  // Trimming "\t x \t" to "x" shows that kBlanks holds at least the space and the tab.
  EXPECT_EQ(Trim("\t x \t", kBlanks), "x");
}

// Both "\" and "/" count as separators, in any mix; the result keeps the last one. Dots play no
// part, and a path without a separator gives an empty folder.
TEST(FolderPart, KeepsEverythingUpToTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\Downloads\\Install.exe", "C:\\Downloads\\"},
      {"C:/Downloads/Install.exe", "C:/Downloads/"},
      {"\\\\server\\share\\dir\\Install.exe", "\\\\server\\share\\dir\\"},
      {"C:\\a/b\\Install.exe", "C:\\a/b\\"},
      {"C:\\Install.exe", "C:\\"},
      {"Install.exe", ""},
      {"", ""},
      {"docs\\setup.ini", "docs\\"},
      {"my.docs\\readme", "my.docs\\"},
      {"my.docs/readme", "my.docs/"},
      {"a\\b/c.tar.gz", "a\\b/"},
      {"folder\\", "folder\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
}

// Only a trailing backslash stops the append. A trailing "/" gets a backslash after it, and extra
// backslashes are never removed.
TEST(AddBackslash, AddsOneUnlessTheLastCharacterIsABackslash) {
  struct Case {
    const char* path;
    const char* withBackslash;
  };
  const Case cases[] = {
      {"", "\\"},
      {"C:", "C:\\"},
      {"C:\\", "C:\\"},
      {"a\\b", "a\\b\\"},
      {"a/", "a/\\"},  // a slash does not count
      {"C:\\Target", "C:\\Target\\"},
      {"C:\\Target\\", "C:\\Target\\"},
      {"C:\\Target\\\\", "C:\\Target\\\\"},  // nothing is taken away
  };
  for (const Case& c : cases) EXPECT_EQ(AddBackslash(c.path), c.withBackslash) << c.path;
}

TEST(LittleEndian, LoadsAndStoresLowByteFirst) {
  // 0x82, 0xF4 and 0x88 have the high bit set, so a load that sign-extended a byte would fail. For
  // example, LoadLe16(bytes) is 0x82 << 8 | 0x01 = 0x8201.
  const uint8_t bytes[8] = {0x01, 0x82, 0x03, 0xF4, 0x05, 0x06, 0x07, 0x88};
  EXPECT_EQ(LoadLe16(bytes), 0x8201u);
  EXPECT_EQ(LoadLe16(bytes + 2), 0xF403u);
  EXPECT_EQ(LoadLe32(bytes), 0xF4038201u);
  EXPECT_EQ(LoadLe32(bytes + 4), 0x88070605u);
  EXPECT_EQ(LoadLe64(bytes), 0x88070605F4038201ull);

  // The words include the edges 0x80 and 0x80000000. Each check confirms the low byte lands at
  // index 0 and the high byte at index 3 before the round trip.
  const uint32_t words[] = {0, 1, 0x80, 0xFF00, 0x12345678u, 0x80000000u, 0xFFFFFFFFu};
  for (uint32_t word : words) {
    uint8_t stored[4] = {};
    StoreLe32(stored, word);
    EXPECT_EQ(stored[0], word & 0xFF) << word;
    EXPECT_EQ(stored[3], word >> 24) << word;
    EXPECT_EQ(LoadLe32(stored), word) << word;
  }
  const uint64_t longs[] = {0, 0x100000000ull, 0x0123456789ABCDEFull, ~0ull};
  for (uint64_t value : longs) {
    uint8_t stored[8] = {};
    StoreLe64(stored, value);
    // Index 4 holds bits 32 to 39, the first byte past the low 32-bit half.
    EXPECT_EQ(stored[4], static_cast<uint8_t>(value >> 32)) << value;
    EXPECT_EQ(LoadLe64(stored), value) << value;
  }
}

// The text must be nothing but ASCII digits. The digit count is checked against maxDigits, even
// for small values, and the value against maxValue. "18446744073709551616" has 20 digits, within a
// limit of 20, so its rejection must come from detecting the 64-bit overflow.
TEST(ParseDigitsOnly, WholeTextOfDigitsWithinItsLimits) {
  struct Case {
    const char* text;
    size_t maxDigits;
    uint64_t maxValue;
    bool ok;
    uint64_t value;
  };
  const Case cases[] = {
      {"0", 10, 0xFFFFFFFFu, true, 0},
      {"42", 10, 0xFFFFFFFFu, true, 42},
      {"4294967295", 10, 0xFFFFFFFFu, true, 0xFFFFFFFFu},
      {"4294967296", 10, 0xFFFFFFFFu, false, 0},   // one past the value limit
      {"00000000001", 10, 0xFFFFFFFFu, false, 0},  // too many digits, though small
      {"0000000001", 10, 0xFFFFFFFFu, true, 1},
      {"", 10, 0xFFFFFFFFu, false, 0},
      {" 1", 10, 0xFFFFFFFFu, false, 0},
      {"1 ", 10, 0xFFFFFFFFu, false, 0},
      {"+1", 10, 0xFFFFFFFFu, false, 0},
      {"-1", 10, 0xFFFFFFFFu, false, 0},
      {"1a", 10, 0xFFFFFFFFu, false, 0},
      {"9", 10, 5, false, 0},  // a single digit above a small limit
      {"5", 10, 5, true, 5},
      {"18446744073709551615", 20, UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", 20, UINT64_MAX, false, 0},  // beyond 64 bits
      {"99999999999999999999", 20, UINT64_MAX, false, 0},
      {"9999999999999999999", 19, UINT64_MAX, true, 9999999999999999999ull},
  };
  for (const Case& c : cases) {
    // The 12345 sentinel shows that a failed parse leaves the output untouched.
    uint64_t value = 12345;
    EXPECT_EQ(ParseDigitsOnly(c.text, c.maxDigits, c.maxValue, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.text;  // untouched on failure
  }
}

}  // namespace
}  // namespace qv
