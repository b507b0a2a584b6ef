// Which files the builder refuses as "JC" blocks: sizes around the limit
// that the installer can hold, for each method and for files stored as they
// are.
#include <gtest/gtest.h>

#include <string>

#include "package/extraction.h"
#include "qvbuild/jc_size_rule.h"

namespace qv::build {
namespace {

struct RefusalCase {
  PackMethod method;
  bool packed;
  uint64_t size;
  bool refused;
};

const RefusalCase kCases[] = {
    {PackMethod::kJc, true, 0, false},
    {PackMethod::kJc, true, kJcHeldMax - 1, false},
    {PackMethod::kJc, true, kJcHeldMax, false},
    {PackMethod::kJc, true, uint64_t(kJcHeldMax) + 1, true},
    {PackMethod::kJc, true, uint64_t(2) << 30, true},
    // Stored as they are, such files are copied in pieces.
    {PackMethod::kJc, false, uint64_t(kJcHeldMax) + 1, false},
    // LZMA blocks are decoded as a stream.
    {PackMethod::kLzma, true, uint64_t(kJcHeldMax) + 1, false},
    {PackMethod::kLzma, true, uint64_t(2) << 30, false},
};

TEST(JcSizeRule, RefusesOnlyPackedJcBlocksOverTheLimit) {
  for (const RefusalCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.method == PackMethod::kJc ? " jc" : " lzma") +
                 (c.packed ? " packed" : " stored"));
    const std::string refusal = JcSizeRefusal("big.bin", c.method, c.packed, c.size);
    EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
  }
}

TEST(JcSizeRule, ReasonNamesTheFileSizeLimitAndWayOut) {
  const std::string refusal = JcSizeRefusal("data/big.bin", PackMethod::kJc, true, uint64_t(300) << 20);
  EXPECT_EQ(refusal,
            "data/big.bin: too large for a \"JC\" block: the installer holds such a block and its 300 MiB of "
            "contents whole in memory, and the 32-bit installer is sure of at most 256 MiB; pack it with "
            "--method lzma");
}

}  // namespace
}  // namespace qv::build
