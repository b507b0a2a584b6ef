/*
 * Checks two helpers used when no one is there to answer the installer's questions.
 * VersionIsHigher compares dotted versions part by part as numbers; the cases show that missing
 * parts count as zero and that an empty or non-numeric side is never higher. UnattendedAnswer
 * picks an answer for each button set from its message-box flags.
 */
#include "driver/unattended_answers.h"

#include <gtest/gtest.h>

#include "base/message_box.h"

namespace qv {
namespace {

TEST(UnattendedAnswers, ReplaceOnlyByAHigherVersion) {
  struct Case {
    const char* newer;
    const char* older;
    bool higher;
  } cases[] = {
      {"1.2.3.4", "1.2.3.3", true},
      {"1.2.3.4", "1.2.3.4", false},
      {"1.2.3.3", "1.2.3.4", false},
      {"1.10", "1.9", true},
      {"1.9", "1.10", false},
      {"2", "1.99.99.99", true},
      {"1.0.0.1", "1", true},
      {"1.0.0.0", "1", false},
      {"1", "1.0.0.1", false},
      {"", "1.0", false},
      {"1.0", "", false},
      {"", "", false},
      {"abc", "1.0", false},
      {" 3.1", "3.0", true},
      {"3.1 (build 7)", "3.0", true},
      {"3.", "2.9", true},
      {"99999999999999999999", "1", true},
  };
  // The message names both versions so that a failing case can be found in the table.
  for (const Case& c : cases) EXPECT_EQ(VersionIsHigher(c.newer, c.older), c.higher) << c.newer << " vs " << c.older;
}

TEST(UnattendedAnswers, EveryBoxGetsTheAnswerThatChangesLeast) {
  struct Case {
    unsigned flags;
    int answer;
  } cases[] = {
      {kMessageOk | kMessageErrorIcon, kAnswerOk},
      {kMessageOkCancel | kMessageWarningIcon | kMessageSecondButtonDefault, kAnswerCancel},  // running program
      {kMessageYesNo | kMessageQuestionIcon, kAnswerNo},                                      // association
      {0x3, kAnswerCancel},                                                                   // Yes, No, Cancel
      {0x5, kAnswerCancel},                                                                   // Retry, Cancel
      {0x2, 3},                                                                               // Abort
  };
  // The flags are printed in decimal when a case fails.
  for (const Case& c : cases) EXPECT_EQ(UnattendedAnswer(c.flags), c.answer) << c.flags;
}

}  // namespace
}  // namespace qv
