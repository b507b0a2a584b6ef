// list --human: sizes in binary units, FILETIMEs as ISO dates in UTC.
#include "human_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::build {
namespace {

TEST(HumanFormat, Sizes) {
  const std::vector<std::pair<uint64_t, std::string>> cases = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {uint64_t(5) << 20, "5.0 MiB"},
      {(uint64_t(1) << 20) - 1, "1024.0 KiB"},
      {uint64_t(3) << 30, "3.0 GiB"},
      {uint64_t(2) << 40, "2.0 TiB"},
      {uint64_t(4096) << 40, "4096.0 TiB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(HumanSize(bytes), text) << bytes;
}

TEST(HumanFormat, FileTimes) {
  constexpr uint64_t k1970 = 116444736000000000ull;
  constexpr uint64_t kSecond = 10000000ull;
  const std::vector<std::pair<uint64_t, std::string>> cases = {
      {0, "-"},
      {k1970 - 1, "-"},
      {k1970, "1970-01-01T00:00:00Z"},
      {k1970 + kSecond - 1, "1970-01-01T00:00:00Z"},  // seconds are cut, not rounded
      {k1970 + 1700000123 * kSecond, "2023-11-14T22:15:23Z"},
      {k1970 + 951782400 * kSecond, "2000-02-29T00:00:00Z"},  // a leap day of a century
      {k1970 + 951868800 * kSecond, "2000-03-01T00:00:00Z"},
      {k1970 + 1709251199 * kSecond, "2024-02-29T23:59:59Z"},
      {k1970 + 4102444800 * kSecond, "2100-01-01T00:00:00Z"},
      {k1970 + 4107542400 * kSecond, "2100-03-01T00:00:00Z"},  // 2100 has no leap day
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(HumanFileTime(time), text) << time;
}

}  // namespace
}  // namespace qv::build
