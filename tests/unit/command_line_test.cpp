/*
 * Checks how ParseCommandLine fills a RunRecord from an installer's command line, mostly through
 * tables of lines and the fields each must set. The program's path is skipped and the first empty
 * argument ends parsing. Short switches are a slash, a letter and one skipped character before the
 * value; deployment switches are matched as whole case-insensitive words before that rule, and
 * unknown arguments are noted in ignoredArguments. NextCommandLineArgument, tested on its own,
 * splits the line the same way.
 */
#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/run_record.h"

namespace qv {
namespace {

// Expected fields after parsing the line into a fresh RunRecord; runMode is signed, so -1 is a
// value the parser can produce.
struct CommandLineCase {
  const char* line;
  uint8_t silent;
  const char* presetInstallDir;
  const char* presetStartMenuName;
  int runMode;
};

class CommandLineTable : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, SetsTheSwitchFields) {
  const CommandLineCase& c = GetParam();
  RunRecord record;
  ParseCommandLine(c.line, record);
  EXPECT_EQ(record.silent, c.silent) << c.line;
  EXPECT_EQ(record.presetInstallDir, c.presetInstallDir) << c.line;
  EXPECT_EQ(record.presetStartMenuName, c.presetStartMenuName) << c.line;
  EXPECT_EQ(record.runMode, c.runMode) << c.line;
}

// Worked cases: in /PC:\Tools the C is the skipped third character, leaving :\Tools. /R: keeps the
// low 8 bits read as a signed byte, so 258 gives 258 - 256 = 2, and both -1 and the clamped
// 0x7FFFFFFF (low byte FF) give -1. A sign is accepted, and digits are read after blanks and tabs
// up to the first non-digit, so 3rd gives 3. A quote counts only at an argument's start: /S:"My
// Tools" splits at the blank into the value "My, and a backslash never escapes, so "/P:a\" ends at
// that quote.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTable,
    testing::Values(
        // No arguments: wizard, empty presets, run mode 1.
        CommandLineCase{"Install.exe", 0, "", "", 1},
        CommandLineCase{"\"C:\\Down loads\\Install.exe\"", 0, "", "", 1},
        CommandLineCase{"", 0, "", "", 1},
        // The program's own path is skipped even when it looks like a switch.
        CommandLineCase{"/Q", 0, "", "", 1},
        CommandLineCase{"Install.exe /Q", 1, "", "", 1},
        CommandLineCase{"Install.exe /q", 1, "", "", 1},
        CommandLineCase{"Install.exe /Query", 1, "", "", 1},
        CommandLineCase{"Install.exe -Q", 0, "", "", 1},
        CommandLineCase{"Install.exe Q", 0, "", "", 1},
        CommandLineCase{"Install.exe /", 0, "", "", 1},
        // The third character is skipped whatever it is.
        CommandLineCase{"Install.exe /P:C:\\Tools", 0, "C:\\Tools", "", 1},
        CommandLineCase{"Install.exe /p=C:\\Tools", 0, "C:\\Tools", "", 1},
        CommandLineCase{"Install.exe /PC:\\Tools", 0, ":\\Tools", "", 1},
        CommandLineCase{"Install.exe /P", 0, "", "", 1},
        CommandLineCase{"Install.exe /P:", 0, "", "", 1},
        // Run mode: decimal, low 8 bits; no digits give 0.
        CommandLineCase{"Install.exe /R:2", 0, "", "", 2},
        CommandLineCase{"Install.exe /R:258", 0, "", "", 2},
        CommandLineCase{"Install.exe /R:-1", 0, "", "", -1},
        CommandLineCase{"Install.exe /R:x", 0, "", "", 0},
        CommandLineCase{"Install.exe /R:3rd", 0, "", "", 3},
        CommandLineCase{"Install.exe /R:+3", 0, "", "", 3},
        CommandLineCase{"Install.exe /R2", 0, "", "", 0},
        CommandLineCase{"Install.exe /R", 0, "", "", 0},
        CommandLineCase{"Install.exe \"/R: \t 7\"", 0, "", "", 7},
        CommandLineCase{"Install.exe /R:99999999999", 0, "", "", -1},  // clamped to 0x7FFFFFFF
        // Quoting: the whole argument, switch included; no escape character.
        CommandLineCase{"Install.exe \"/S:My Tools\"", 0, "", "My Tools", 1},
        CommandLineCase{"Install.exe /S:My Tools", 0, "", "My", 1},
        CommandLineCase{"Install.exe /S:\"My Tools\"", 0, "", "\"My", 1},
        CommandLineCase{"Install.exe \"/P:C:\\Program Files\\", 0, "C:\\Program Files\\", "", 1},
        CommandLineCase{"Install.exe \"/P:a\\\" /Q", 1, "a\\", "", 1},
        // The first empty argument ends the parsing.
        CommandLineCase{"Install.exe \"\" /Q", 0, "", "", 1},
        CommandLineCase{"Install.exe /R:3 \"\" /Q /R:2", 0, "", "", 3},
        // Blanks and tabs separate arguments, runs of them too.
        CommandLineCase{"Install.exe\t/Q", 1, "", "", 1},
        CommandLineCase{"Install.exe   /R:2    /Q   ", 1, "", "", 2},
        // Last value wins; other arguments are ignored.
        CommandLineCase{"Install.exe /P:A /P:B /S:x /s:y", 0, "B", "y", 1},
        CommandLineCase{"Install.exe readme.txt /X:1 /Q", 1, "", "", 1},
        CommandLineCase{"Install.exe /Q /P:D:\\App /S:Apps /R:2", 1, "D:\\App", "Apps", 2}));

// The switches of a deployment: whole words, case-insensitive, before the
// two-letter rule; anything else keeps its old meaning.
struct DeploymentCase {
  // Expected record fields; ignored is the text of the arguments no switch took, separated by
  // blanks in their order.
  const char* line;
  uint8_t silent;
  uint8_t unattended;
  uint8_t logRequested;
  const char* logPath;
  const char* presetInstallDir;
  const char* presetStartMenuName;
  uint8_t noRestart;
  uint8_t ignoreRunning;
  const char* ignored;
};

class DeploymentSwitchTable : public testing::TestWithParam<DeploymentCase> {};

TEST_P(DeploymentSwitchTable, AreReadAsWholeWords) {
  const DeploymentCase& c = GetParam();
  RunRecord record;
  ParseCommandLine(c.line, record);
  EXPECT_EQ(record.silent, c.silent) << c.line;
  EXPECT_EQ(record.unattended, c.unattended) << c.line;
  EXPECT_EQ(record.logRequested, c.logRequested) << c.line;
  EXPECT_EQ(record.logPath, c.logPath) << c.line;
  EXPECT_EQ(record.presetInstallDir, c.presetInstallDir) << c.line;
  EXPECT_EQ(record.presetStartMenuName, c.presetStartMenuName) << c.line;
  EXPECT_EQ(record.noRestart, c.noRestart) << c.line;
  EXPECT_EQ(record.ignoreRunning, c.ignoreRunning) << c.line;
  EXPECT_EQ(record.ignoredArguments, c.ignored) << c.line;
}

// Worked cases: /UNATTENDED, /VERYSILENT and /SUPPRESSMSGBOXES set silent and unattended together.
// A word with extra letters falls back to the two-letter rule: /SUPPRESSMSGBOXESX is /S with its U
// skipped, giving the start menu name PPRESSMSGBOXESX, and /QUNATTENDED is only /Q. /DIR= and /D:
// fill the same field as /P:, so the last of them wins. /LOG alone asks for a log with no path,
// while /DIR and /D without a value are ignored and noted.
INSTANTIATE_TEST_SUITE_P(
    Deployment, DeploymentSwitchTable,
    testing::Values(DeploymentCase{"I.exe /UNATTENDED", 1, 1, 0, "", "", "", 0, 0, ""},
                    DeploymentCase{"I.exe /unattended", 1, 1, 0, "", "", "", 0, 0, ""},
                    DeploymentCase{"I.exe /VerySilent", 1, 1, 0, "", "", "", 0, 0, ""},
                    // Not /S with the value "PRESSMSGBOXES".
                    DeploymentCase{"I.exe /SUPPRESSMSGBOXES", 1, 1, 0, "", "", "", 0, 0, ""},
                    DeploymentCase{"I.exe /SUPPRESSMSGBOXES /S:Tools", 1, 1, 0, "", "", "Tools", 0, 0, ""},
                    // A longer word is no synonym: the two-letter rule as before.
                    DeploymentCase{"I.exe /SUPPRESSMSGBOXESX", 0, 0, 0, "", "", "PPRESSMSGBOXESX", 0, 0, ""},
                    DeploymentCase{"I.exe /QUNATTENDED", 1, 0, 0, "", "", "", 0, 0, ""},
                    DeploymentCase{"I.exe /LOG=C:\\Logs\\demo.log", 0, 0, 1, "C:\\Logs\\demo.log", "", "", 0, 0, ""},
                    DeploymentCase{"I.exe \"/log:C:\\My Logs\\x.log\"", 0, 0, 1, "C:\\My Logs\\x.log", "", "", 0, 0,
                                   ""},
                    DeploymentCase{"I.exe /LOG", 0, 0, 1, "", "", "", 0, 0, ""},
                    DeploymentCase{"I.exe /LOGFILE=x", 0, 0, 0, "", "", "", 0, 0, "/LOGFILE=x"},
                    DeploymentCase{"I.exe /DIR=C:\\Apps\\Demo", 0, 0, 0, "", "C:\\Apps\\Demo", "", 0, 0, ""},
                    DeploymentCase{"I.exe /d=C:\\Apps", 0, 0, 0, "", "C:\\Apps", "", 0, 0, ""},
                    DeploymentCase{"I.exe \"/DIR=C:\\My Apps\" /P:D:\\X", 0, 0, 0, "", "D:\\X", "", 0, 0, ""},
                    DeploymentCase{"I.exe /P:D:\\X /D:C:\\Y", 0, 0, 0, "", "C:\\Y", "", 0, 0, ""},
                    DeploymentCase{"I.exe /DIR /D", 0, 0, 0, "", "", "", 0, 0, "/DIR /D"},
                    DeploymentCase{"I.exe /NORESTART /IGNORERUNNING", 0, 0, 0, "", "", "", 1, 1, ""},
                    DeploymentCase{"I.exe /NORESTARTS", 0, 0, 0, "", "", "", 0, 0, "/NORESTARTS"},
                    DeploymentCase{"I.exe /VERYSILENT /NORESTART /SUPPRESSMSGBOXES \"/LOG=C:\\l.txt\" /DIR=C:\\A", 1, 1,
                                   1, "C:\\l.txt", "C:\\A", "", 1, 0, ""},
                    // Unknown arguments stay ignored (and are noted); an empty one still ends the line.
                    DeploymentCase{"I.exe /X readme.txt /UNATTENDED", 1, 1, 0, "", "", "", 0, 0, "/X readme.txt"},
                    DeploymentCase{"I.exe \"\" /UNATTENDED", 0, 0, 0, "", "", "", 0, 0, ""}));

// The switch that lets an older version replace a newer one is a whole word
// too; it takes no value.
TEST(CommandLine, AllowDowngradeIsAWholeWord) {
  // The word takes no value, so with =1 it is no longer the word and lands among the ignored
  // arguments; quoting the whole argument still counts.
  struct {
    const char* line;
    uint8_t allowDowngrade;
    uint8_t silent;
    const char* ignored;
  } cases[] = {
      {"I.exe /ALLOWDOWNGRADE", 1, 0, ""},
      {"I.exe /allowDowngrade /Q", 1, 1, ""},
      {"I.exe /UNATTENDED \"/ALLOWDOWNGRADE\"", 1, 1, ""},
      {"I.exe /ALLOWDOWNGRADES", 0, 0, "/ALLOWDOWNGRADES"},
      {"I.exe /ALLOWDOWNGRADE=1", 0, 0, "/ALLOWDOWNGRADE=1"},
      {"I.exe /ALLOW", 0, 0, "/ALLOW"},
      {"I.exe \"\" /ALLOWDOWNGRADE", 0, 0, ""},
  };
  for (const auto& c : cases) {
    RunRecord record;
    ParseCommandLine(c.line, record);
    EXPECT_EQ(record.allowDowngrade, c.allowDowngrade) << c.line;
    EXPECT_EQ(record.silent, c.silent) << c.line;
    EXPECT_EQ(record.ignoredArguments, c.ignored) << c.line;
  }
}

// The sample line: leading blanks are skipped, "a b" is one argument with its quotes removed, the
// c right after the closing quote starts the next one, the quoted pair is an empty argument, and
// an unclosed quote runs to the end of the line.
TEST(CommandLine, ArgumentsAreSplitAsTheInstallerSeesThem) {
  const std::string line = "  \"a b\"c  d\t\"\"  \"open";
  std::vector<std::string> arguments;
  size_t pos = 0;
  // The sixth call finds nothing left and, like the quoted pair, returns an empty string, so the
  // return value alone does not tell an empty argument from the end.
  for (int i = 0; i < 6; ++i) arguments.push_back(NextCommandLineArgument(line, pos));
  // A closing quote ends the argument; what follows it starts the next one.
  EXPECT_EQ(arguments, (std::vector<std::string>{"a b", "c", "d", "", "open", ""}));
  // Reading past the end leaves pos at the line's size, not beyond it.
  EXPECT_EQ(pos, line.size());
}

// The word matches whatever its case; one more letter turns it into an ignored argument.
TEST(CommandLine, CloseApplicationsIsAWholeWord) {
  RunRecord record;
  ParseCommandLine("Install.exe /Q /closeapplications", record);
  EXPECT_EQ(record.closeApplications, 1);
  EXPECT_EQ(record.silent, 1);
  RunRecord longer;
  ParseCommandLine("Install.exe /CLOSEAPPLICATIONSX", longer);
  EXPECT_EQ(longer.closeApplications, 0);
  EXPECT_EQ(longer.ignoredArguments, "/CLOSEAPPLICATIONSX");
}

// Values placed in the record before parsing survive a line that does not name their switches.
TEST(CommandLine, SwitchesNotGivenKeepTheirValues) {
  RunRecord record;
  record.presetInstallDir = "kept";
  record.runMode = 3;
  ParseCommandLine("Install.exe /Q", record);
  EXPECT_EQ(record.presetInstallDir, "kept");
  EXPECT_EQ(record.runMode, 3);
}

// sizeof line - 1 drops the array's terminator but keeps the embedded zero, so the string really
// holds /Q after it; the parser stops at that zero, so /P gets a and /Q is never seen.
TEST(CommandLine, AZeroByteEndsTheLine) {
  RunRecord record;
  const char line[] = "Install.exe /P:a\0/Q";
  ParseCommandLine(std::string(line, sizeof line - 1), record);
  EXPECT_EQ(record.presetInstallDir, "a");
  EXPECT_EQ(record.silent, 0);
}

// "/?" asks for the usage box; like every switch it needs its "/" and
// stands after the program's path, before the first empty argument.
TEST(CommandLine, QuestionMarkAsksForTheUsage) {
  struct {
    const char* line;
    uint8_t showUsage;
    uint8_t silent;
  } cases[] = {
      {"Install.exe /?", 1, 0},      {"Install.exe /?x", 1, 0},    {"Install.exe /Q /?", 1, 1},
      {"Install.exe ?", 0, 0},       {"Install.exe -?", 0, 0},     {"/? /Q", 0, 1},
      {"Install.exe \"\" /?", 0, 0}, {"Install.exe \"/?\"", 1, 0}, {"Install.exe", 0, 0},
  };
  // /?x still asks for the usage because the x is the skipped third character; in "/? /Q" the /?
  // is the program's path and is skipped, while /Q counts.
  for (const auto& c : cases) {
    RunRecord record;
    ParseCommandLine(c.line, record);
    EXPECT_EQ(record.showUsage, c.showUsage) << c.line;
    EXPECT_EQ(record.silent, c.silent) << c.line;
  }
  // The box names every switch and the exit codes.
  for (const char* part : {"/Q", "/P:", "/S:", "/R:", "/ALLOWDOWNGRADE", "Exit codes: 0 installed",
                           "7 no wizard window", "11 a newer version is installed"}) {
    // Each of these switch names and exit-code phrases must appear somewhere in kUsageText.
    EXPECT_NE(std::string(kUsageText).find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace qv
