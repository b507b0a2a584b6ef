/*
 * Checks the rules for the programs run around setup: which run modes and program flags start the
 * step before and after setup, how the exact mark $Titel in a message becomes the title, how the
 * running-instance warning is joined, its fixed flags and stop marker, and how AskUser hands a
 * message to a message function or answers OK without one.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/companion_programs.h"

namespace qv {
namespace {

// One row of the run-mode table: a run mode and program flag, and whether each step is expected to
// run.
struct RunModeCase {
  int runMode;
  int32_t prgFlag;
  bool before;
  bool after;
};

TEST(CompanionRules, RunModeTable) {
  // Read off the rows: a nonzero prgFlag starts the before step for every mode listed, negative
  // ones included; with a zero flag only modes 1 and 2 start it. The after step runs for modes 1
  // and 3 alone, whatever the flag.
  const RunModeCase cases[] = {
      {1, 0, true, true},    {1, 1, true, true},    {2, 0, true, false},
      {2, 1, true, false},   {3, 0, false, true},   {3, 1, true, true},
      {0, 0, false, false},  {0, 1, true, false},   {-1, 0, false, false},
      {-1, 7, true, false},  {4, 0, false, false},  {127, -5, true, false},
      {-128, 0, false, false},
  };
  for (const RunModeCase& c : cases) {
    // The streamed mode and flag name the failing row, since the loop gives no other position.
    EXPECT_EQ(BeforeSetupRuns(c.runMode, c.prgFlag), c.before) << c.runMode << "/" << c.prgFlag;
    EXPECT_EQ(AfterSetupRuns(c.runMode), c.after) << c.runMode;
  }
}

TEST(CompanionRules, TitelReplacementIsExactAndRepeated) {
  EXPECT_EQ(ReplaceTitel("No title here.", "MyApp"), "No title here.");
  EXPECT_EQ(ReplaceTitel("$Titel runs. Close $Titel!", "MyApp"), "MyApp runs. Close MyApp!");
  EXPECT_EQ(ReplaceTitel("$titel and $TITEL stay", "MyApp"), "$titel and $TITEL stay");
  // An empty title removes the mark and leaves nothing.
  EXPECT_EQ(ReplaceTitel("$Titel", ""), "");
  // Only the second dollar sign starts a mark, so the first and last stay as plain characters.
  EXPECT_EQ(ReplaceTitel("$$Titel$", "X"), "$X$");
  // A title that itself holds the mark is not replaced again.
  EXPECT_EQ(ReplaceTitel("[$Titel]", "$Titel"), "[$Titel]");
  EXPECT_EQ(ReplaceTitel("", "X"), "");
}

TEST(CompanionRules, WarningTextJoinsBothMessagesWithALineFeed) {
  EXPECT_EQ(RunningInstanceWarningText("$Titel is running.", "MyApp", "Please close it."),
            "MyApp is running.\nPlease close it.");
  // With both messages empty, only the joining line feed is left.
  EXPECT_EQ(RunningInstanceWarningText("", "MyApp", ""), "\n");
}

TEST(CompanionRules, FixedFlagsAndMarker) {
  // 0x131 is 305, the same flags value that the AskUser test passes on.
  EXPECT_EQ(kRunningInstanceWarningFlags, 0x131u);
  EXPECT_STREQ(kWhileSetupStopMarker, "StartQV.exe");
}

TEST(CompanionRules, AskUserPassesTheMessageOnOrAnswersOk) {
  std::string seen;
  const MessageFunction show = [&](const std::string& title, const std::string& text,
                                   uint32_t flags) {
    seen = title + "|" + text + "|" + std::to_string(flags);
    // Answering Cancel shows that AskUser returns the function's own answer and not a fixed one.
    return kAnswerCancel;
  };
  EXPECT_EQ(AskUser(show, "T", "X", 305), kAnswerCancel);
  EXPECT_EQ(seen, "T|X|305");
  // An empty MessageFunction shows nothing and answers OK.
  EXPECT_EQ(AskUser(MessageFunction{}, "T", "X", 305), kAnswerOk);
}

}  // namespace
}  // namespace qv
