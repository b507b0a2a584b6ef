// The builder's progress line: files counted from their start, and the time
// left once enough is measured, from the rate so far.
#include <gtest/gtest.h>

#include "qvbuild/progress.h"

namespace qv::build {
namespace {

TEST(BuildProgress, TimeLeftComesFromTheMeasuredRateOnceThereIsEnough) {
  constexpr uint64_t kMb = 1000000;
  struct {
    const char* what;
    uint64_t done, total;
    double seconds;
    const char* left;
  } cases[] = {
      {"too early to tell", 100 * kMb, 440 * kMb, 1.9, ""},
      {"too little done to tell", 4 * kMb, 440 * kMb, 30, ""},
      {"nothing done", 0, 440 * kMb, 30, ""},
      {"all done", 440 * kMb, 440 * kMb, 30, ""},
      {"a quarter in 20 s", 110 * kMb, 440 * kMb, 20, "1:00 left"},
      {"rounded to the second", 100 * kMb, 200 * kMb, 2.4, "0:02 left"},
      {"an hour and more", 5 * kMb, 440 * kMb, 60, "1:27:00 left"},
      {"empty input", 0, 0, 10, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeLeftText(c.done, c.total, c.seconds), c.left) << c.what;
}

TEST(BuildProgress, LineShowsFilesBegunBytesAndTheEstimate) {
  EXPECT_EQ(ProgressLine("packing program files", 1, 25, 12300000, 440000000, 1.0),
            "qvbuild: packing program files: 1/25 files, 12.3/440.0 MB (3%)");
  EXPECT_EQ(ProgressLine("packing", 3, 25, 110000000, 440000000, 20.0),
            "qvbuild: packing: 3/25 files, 110.0/440.0 MB (25%), 1:00 left");
  // Groups count all their members when they begin; the count stays within the total.
  EXPECT_EQ(ProgressLine("packing", 30, 25, 440000000, 440000000, 20.0),
            "qvbuild: packing: 25/25 files, 440.0/440.0 MB (100%)");
}

}  // namespace
}  // namespace qv::build
