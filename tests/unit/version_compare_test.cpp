#include "setup/version_compare.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct VersionCase {
  const char* a;
  const char* b;
  int expected;  // -1: a is older, 0: the same, 1: a is newer
};

int SignOf(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(CompareVersions, ReadsDottedNumbersThenText) {
  const VersionCase cases[] = {
      {"1.0", "1.0", 0},
      {"2.0", "1.0", 1},
      {"1.0", "2.0", -1},
      // Numbers, not texts: 10 is more than 9, leading zeros do not count.
      {"1.10", "1.9", 1},
      {"1.01", "1.1", 0},
      {"007", "7", 0},
      {"0.0", "", 0},
      // A missing part counts 0.
      {"1.2", "1.2.0", 0},
      {"1.2", "1.2.0.0.0", 0},
      {"1.2", "1.2.0.1", -1},
      {"1", "0.9.9", 1},
      // Text after the numbers decides only when the numbers are equal.
      {"1.0a", "1.0", 1},
      {"1.0 beta", "1.0 alpha", 1},
      {"1.0 Beta", "1.0 beta", 0},
      {"1.0 beta", "1.1", -1},
      {"2.0 alpha", "1.9 zeta", 1},
      {"1.2-rc1", "1.2.0-rc1", 0},
      // Blanks around the whole version do not count.
      {"  1.5 ", "1.5", 0},
      // A dot that no number follows belongs to the text.
      {"1.", "1", 1},
      {"1..2", "1", 1},
      {"1..2", "1.2", -1},
      // No numbers at all: the text alone (its numbers count 0).
      {"beta", "alpha", 1},
      {"beta", "0.1", -1},
      // Numbers longer than any machine integer.
      {"1.123456789012345678901234567890", "1.123456789012345678901234567889", 1},
      {"99999999999999999999", "100000000000000000000", -1},
      {"2026.12.14", "2026.2.1", 1},
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(SignOf(CompareVersions(c.a, c.b)), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    // The order is the same read from the other side.
    EXPECT_EQ(SignOf(CompareVersions(c.b, c.a)), -c.expected) << '"' << c.b << "\" vs \"" << c.a << '"';
  }
}

}  // namespace
}  // namespace qv
