#include "platform/registry_strings.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(VersionTestOfTest, LooksAtTheLowByteOfTheBuildNumber) {
  const struct {
    uint32_t packed;
    bool result;
  } cases[] = {
      {0x00000005u, false},  // version 5.0, build 0
      {0x1DB10106u, true},   // 6.1 build 7601 (0x1DB1)
      {0x4A65000Au, true},   // 10.0 build 19045
      {0x0F00000Au, false},  // build 0x0F00: low byte zero
      {0x80000004u, false},  // the high bit alone does not count
      {0x00010000u, true},
      {0xFF00FFFFu, false},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionTestOf(c.packed), c.result) << std::hex << c.packed;
}

TEST(RegistryBytesToTextTest, Cases) {
  EXPECT_EQ(RegistryBytesToText("abc", 4), "abc");   // stored with its terminating zero
  EXPECT_EQ(RegistryBytesToText("abc", 3), "abc");   // stored without one: nothing is lost
  EXPECT_EQ(RegistryBytesToText("ab\0cd", 6), "ab");  // text ends at the first zero
  EXPECT_EQ(RegistryBytesToText("", 1), "");
  EXPECT_EQ(RegistryBytesToText("x", 0), "");
  EXPECT_EQ(RegistryBytesToText(nullptr, 5), "");
}

}  // namespace
}  // namespace qv
