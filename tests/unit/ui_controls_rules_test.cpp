#include "ui/controls_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv {
namespace {

// Window 1 holds options 14 and 15 in panel 12, a label 16, then option 17
// in the panel; options 40 and 41 sit directly on window 2, with controls of
// another parent created between them.
const std::vector<ControlSlot> kSlots = {
    {12, -1, false}, {13, 12, false}, {14, 12, true}, {15, 12, true}, {16, 12, false},
    {17, 12, true},  {39, -2, false}, {40, -2, true}, {5, 12, false},  {41, -2, true},
};

TEST(ExclusiveGroupOf, GroupsConsecutiveOptionsOfOneParent) {
  struct Case {
    int number;
    std::vector<int> group;
  } cases[] = {
      {14, {14, 15}}, {15, {14, 15}},  // ended by label 16
      {17, {17}},                      // alone after the label
      {40, {40, 41}}, {41, {40, 41}},  // a control of another parent does not end it
      {13, {}},                        // not an option
      {99, {}},                        // no such control
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExclusiveGroupOf(kSlots, c.number), c.group) << "option " << c.number;
  }
}

TEST(TreeDepths, AnItemIsAtMostOneLevelBelowThePreviousOne) {
  const std::vector<int> depths = {0, 1, 2, 1};
  struct Case {
    int position, depth, allowed;
  } cases[] = {
      {0, 3, 0},   // the first item is at the top
      {4, 5, 2},   // after depth 1: at most 2
      {4, 0, 0},   {2, 2, 2}, {1, -4, 0},
      {99, 9, 2},  // beyond the end: after the last item
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllowedTreeDepth(depths, c.position, c.depth), c.allowed) << c.position << "/" << c.depth;
  }
}

TEST(TreeDepths, NormaliseHoldsEveryItemToItsPredecessor) {
  std::vector<int> depths = {2, 3, 1, 4, 4, 0};
  NormaliseTreeDepths(&depths);
  EXPECT_EQ(depths, (std::vector<int>{0, 1, 1, 2, 3, 0}));
}

TEST(TreeDepths, ParentIsTheNearestShallowerItemBefore) {
  // Games, Games Extra, Chess (below Games Extra), Tools, Sub, Deeper
  const std::vector<int> depths = {0, 0, 1, 0, 1, 2};
  const int parents[] = {-1, -1, 1, -1, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TreeParentPosition(depths, i), parents[i]) << i;
  EXPECT_EQ(TreeParentPosition(depths, -1), -1);
  EXPECT_EQ(TreeParentPosition(depths, 6), -1);
}

TEST(ScaleForDpi, RoundsToTheNearestPixel) {
  struct Case {
    int value, dpi, scaled;
  } cases[] = {
      {480, 96, 480}, {480, 144, 720}, {335, 120, 419},  // 418.75
      {15, 144, 23},                                     // 22.5 rounds up
      {-10, 144, -15}, {0, 192, 0},   {7, 0, 7},         // 0: treated as 96
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.scaled) << c.value << "@" << c.dpi;
}

TEST(FontHeightForPoints, IsTheNegativeCharacterHeight) {
  EXPECT_EQ(FontHeightForPoints(8, 96), -11);   // 10.67
  EXPECT_EQ(FontHeightForPoints(9, 96), -12);
  EXPECT_EQ(FontHeightForPoints(12, 96), -16);
  EXPECT_EQ(FontHeightForPoints(8, 144), -16);
}

TEST(ProgressStep, MapsAnyRangeOntoTheBar) {
  const int64_t big = int64_t{5} << 40;  // beyond 32 bits
  struct Case {
    int64_t value, minimum, maximum;
    int step;
  } cases[] = {
      {0, 0, 100, 0},
      {50, 0, 100, 5000},
      {100, 0, 100, kProgressSteps},
      {150, 0, 100, kProgressSteps},   // held at the end
      {-5, 0, 100, 0},
      {7, 0, 0, 0},                    // empty range
      {5, 10, 5, 0},                   // reversed range
      {big / 2, 0, big, 5000},
      {big, 0, big, kProgressSteps},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressStep(c.value, c.minimum, c.maximum), c.step) << c.value << " in " << c.minimum << ".." << c.maximum;
  }
  // The widest range does not overflow: its middle is in the middle.
  EXPECT_NEAR(ProgressStep(0, INT64_MIN, INT64_MAX), kProgressSteps / 2, 1);
  EXPECT_GE(ProgressStep(INT64_MAX - 1, INT64_MIN, INT64_MAX), kProgressSteps - 1);
}

}  // namespace
}  // namespace qv
