/*
 * Tests the run log. FormatLogLine stamps each step with a millisecond timestamp and flattens line
 * breaks and NUL bytes, so a step stays on one CRLF-ended line. The open and close functions keep
 * a single shared log, which LogStep writes to only while it is open. The file test walks the
 * lifecycle in order: a write before opening, a scoped open that closes on exit, an append, a
 * replace, and opens of paths that cannot be made.
 */
#include "platform/run_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/file.h"

namespace qv {
namespace {

TEST(RunLog, FormatsTheTimeAndKeepsOneStepOnOneLine) {
  // Fields run year, month, day, hour, minute, second and millisecond, and 41 ms prints as "041"
  // after a point.
  const LogTime time{2026, 3, 7, 9, 5, 2, 41};
  // Each CR, LF or CRLF becomes " | " and a NUL byte becomes a space; an empty step still gets the
  // two-space separator.
  struct Case {
    std::string text;
    std::string line;
  } cases[] = {
      {"", "2026-03-07 09:05:02.041  \r\n"},
      {"setup folder C:\\Temp\\{X}\\", "2026-03-07 09:05:02.041  setup folder C:\\Temp\\{X}\\\r\n"},
      {"question: a\nb", "2026-03-07 09:05:02.041  question: a | b\r\n"},
      {"a\r\nb\rc", "2026-03-07 09:05:02.041  a | b | c\r\n"},
      {std::string("a\0b", 3), "2026-03-07 09:05:02.041  a b\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLogLine(time, c.text), c.line) << c.text;
}

std::string ReadAll(const std::string& path) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(path, text));
  return text;
}

TEST(RunLog, WritesOnlyWhileOpenAndAppendsForASecondProcess) {
  const std::string path = testing::TempDir() + "qv_run_log_test.log";
  // Removing any file left by an earlier run lets the replace and append checks start from
  // nothing.
  std::remove(path.c_str());
  LogStep("before any log: nowhere");
  EXPECT_FALSE(RunLogIsOpen());
  {
    // RunLogScope closes the log when the block ends, as the closed state and the empty path after
    // the braces show.
    RunLogScope scope;
    ASSERT_TRUE(OpenRunLog(path, LogOpen::kReplace));
    EXPECT_EQ(RunLogPath(), path);
    LogStep("first");
  }
  EXPECT_FALSE(RunLogIsOpen());
  EXPECT_EQ(RunLogPath(), "");
  LogStep("after the close: nowhere");
  // kAppend reopens the same file without truncating it, so "first" must still come before
  // "second".
  ASSERT_TRUE(OpenRunLog(path, LogOpen::kAppend));
  LogStep("second");
  CloseRunLog();
  std::string text = ReadAll(path);
  EXPECT_EQ(text.find("nowhere"), std::string::npos);
  // The two-space prefix and the CRLF anchor each search to a whole step text.
  const size_t first = text.find("  first\r\n");
  const size_t second = text.find("  second\r\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);

  // A new run replaces the file.
  ASSERT_TRUE(OpenRunLog(path, LogOpen::kReplace));
  LogStep("third");
  CloseRunLog();
  text = ReadAll(path);
  EXPECT_EQ(text.find("first"), std::string::npos);
  EXPECT_NE(text.find("  third\r\n"), std::string::npos);

  // A log that cannot be made leaves the run without one.
  EXPECT_FALSE(OpenRunLog(testing::TempDir() + "no such folder/x/run.log", LogOpen::kReplace));
  EXPECT_FALSE(RunLogIsOpen());
  EXPECT_FALSE(OpenRunLog("", LogOpen::kReplace));
}

}  // namespace
}  // namespace qv
