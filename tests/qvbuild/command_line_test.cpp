// The builder's command-line conventions: --name value and --name=value,
// flags, "--", operand counts and the problems each mistake gives.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::build {
namespace {

// Records what each option callback received. quiet is a count, so a flag given twice can be seen
// as 2.
struct Seen {
  std::string out;
  int quiet = 0;
  std::string level;
};

// The callbacks capture seen by reference, so seen must outlive every parse that uses this syntax.
// A callback returns an empty string to accept its value and text to refuse it. The cases expect
// exactly one operand.
CommandSyntax TestSyntax(Seen& seen) {
  CommandSyntax syntax{"pack", "DIR", "A test command.", {}, 1, 1};
  syntax.options.push_back({"--out", "FILE", "the output", [&seen](const std::string& v) {
                              seen.out = v;
                              return std::string();
                            }});
  // A null value name makes --quiet a flag that takes no value, so "--quiet=1" is expected to be a
  // usage error.
  syntax.options.push_back({"--quiet", nullptr, "errors only", [&seen](const std::string&) {
                              ++seen.quiet;
                              return std::string();
                            }});
  syntax.options.push_back({"--level", "1-9", "level", [&seen](const std::string& v) {
                              long n = 0;
                              // The range 1 to 9 makes both "0" and "3x" refused. seen.level is
                              // only set after acceptance, so a refused value leaves it empty.
                              if (!ParseWholeNumber(v, 1, 9, &n)) return std::string("--level takes 1 to 9");
                              seen.level = v;
                              return std::string();
                            }});
  return syntax;
}

TEST(CommandLine, ReadsOptionsAndOperands) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    ParseOutcome outcome;
    std::vector<std::string> operands;
    std::string out;
    int quiet;
    std::string level;
  };
  // Values handled before a mistake are still expected to be recorded. In "no operand", quiet is 1
  // even though the outcome is a usage error. In "an unknown option", the operand read before
  // "--bogus" is still kept.
  const std::vector<Case> cases = {
      {"--name value", {"dir", "--out", "a.pck"}, ParseOutcome::kRun, {"dir"}, "a.pck", 0, ""},
      {"--name=value", {"--out=a.pck", "dir"}, ParseOutcome::kRun, {"dir"}, "a.pck", 0, ""},
      {"a value holding =", {"dir", "--out=a=b.pck"}, ParseOutcome::kRun, {"dir"}, "a=b.pck", 0, ""},
      {"an empty value", {"dir", "--out="}, ParseOutcome::kRun, {"dir"}, "", 0, ""},
      {"a value that starts with --", {"dir", "--out", "--x"}, ParseOutcome::kRun, {"dir"}, "--x", 0, ""},
      {"a flag", {"--quiet", "dir", "--quiet"}, ParseOutcome::kRun, {"dir"}, "", 2, ""},
      {"a checked value", {"dir", "--level=7"}, ParseOutcome::kRun, {"dir"}, "", 0, "7"},
      {"-- ends the options", {"--", "--quiet"}, ParseOutcome::kRun, {"--quiet"}, "", 0, ""},
      {"- is an operand", {"-"}, ParseOutcome::kRun, {"-"}, "", 0, ""},
      {"--help", {"--help", "--bogus"}, ParseOutcome::kHelpShown, {}, "", 0, ""},
      {"an unknown option", {"dir", "--bogus"}, ParseOutcome::kUsageError, {"dir"}, "", 0, ""},
      {"an unknown short option", {"-x", "dir"}, ParseOutcome::kUsageError, {}, "", 0, ""},
      {"a flag with a value", {"dir", "--quiet=1"}, ParseOutcome::kUsageError, {"dir"}, "", 0, ""},
      {"a missing value", {"dir", "--out"}, ParseOutcome::kUsageError, {"dir"}, "", 0, ""},
      {"a refused value", {"dir", "--level", "0"}, ParseOutcome::kUsageError, {"dir"}, "", 0, ""},
      {"a number with a tail", {"dir", "--level=3x"}, ParseOutcome::kUsageError, {"dir"}, "", 0, ""},
      {"no operand", {"--quiet"}, ParseOutcome::kUsageError, {}, "", 1, ""},
      {"two operands", {"a", "b"}, ParseOutcome::kUsageError, {"a", "b"}, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Seen and syntax for each case keep counts and values from carrying over to the next
    // case.
    Seen seen;
    const CommandSyntax syntax = TestSyntax(seen);
    std::vector<std::string> operands;
    EXPECT_EQ(ParseCommand(syntax, c.args, &operands), c.outcome);
    // Help stops parsing at once, so "--bogus" after it is not reported, and no other field is
    // compared.
    if (c.outcome == ParseOutcome::kHelpShown) continue;  // stops where it is
    EXPECT_EQ(operands, c.operands);
    EXPECT_EQ(seen.out, c.out);
    EXPECT_EQ(seen.quiet, c.quiet);
    EXPECT_EQ(seen.level, c.level);
  }
}

TEST(CommandLine, HelpListsEveryOptionOfTheTable) {
  Seen seen;
  const std::string help = CommandHelp(TestSyntax(seen));
  EXPECT_NE(help.find("usage: qvbuild pack DIR [options]"), std::string::npos) << help;
  // Help lines are expected to be indented by two spaces, with the value name after the option.
  // --quiet has no value name, so only a space follows it.
  for (const char* line : {"  --out FILE", "  --quiet ", "  --level 1-9"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
  }
}

}  // namespace
}  // namespace qv::build
