/*
 * Checks the process helpers through case tables. BuildProgramCommandLine quotes a program path
 * and appends its parameters, ProgramOfCommand takes the program back out of a command, and
 * ShellWorkingFolder chooses a working folder. UpperCaseProcessName normalises a name, and
 * ProcessEntryMatches compares that upper-cased name with the file-name part of a process entry.
 */
#include "platform/process_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

struct CommandLineCase {
  const char* program;
  const char* parameters;
  const char* expected;
};

// A program starting with a quote is left as is; parameters follow after one space only when they
// are non-empty, and an empty program still gets its two quotes.
TEST(ProcessRules, CommandLineQuotesThePathUnlessAlreadyQuoted) {
  const CommandLineCase cases[] = {
      {"C:\\Setup\\before.exe", "", "\"C:\\Setup\\before.exe\""},
      {"C:\\My Setup\\before.exe", "/x 1", "\"C:\\My Setup\\before.exe\" /x 1"},
      {"\"C:\\My Setup\\before.exe\" /a", "", "\"C:\\My Setup\\before.exe\" /a"},
      {"\"C:\\My Setup\\before.exe\" /a", "/b", "\"C:\\My Setup\\before.exe\" /a /b"},
      {"\"unclosed", "p", "\"unclosed p"},
      {"RunDll32.exe", "Url.dll,FileProtocolHandler http://x/",
       "\"RunDll32.exe\" Url.dll,FileProtocolHandler http://x/"},
      {"", "", "\"\""},
      {"a.exe", " ", "\"a.exe\"  "},  // parameters are passed on as they are
  };
  for (const CommandLineCase& c : cases) {
    EXPECT_EQ(BuildProgramCommandLine(c.program, c.parameters), c.expected)
        << c.program << " | " << c.parameters;
  }
}

TEST(ProcessRules, ProgramOfCommandTakesTheQuotedPartOrTheWhole) {
  EXPECT_EQ(ProgramOfCommand("\"C:\\My Apps\\Uninstall.exe\" /Q"), "C:\\My Apps\\Uninstall.exe");
  EXPECT_EQ(ProgramOfCommand("C:\\Apps\\Uninstall.exe"), "C:\\Apps\\Uninstall.exe");
  EXPECT_EQ(ProgramOfCommand("\"C:\\Apps\\Uninstall.exe"), "");  // no closing quote
  EXPECT_EQ(ProgramOfCommand(""), "");
}

// A given working folder wins; otherwise the folder runs up to and including the last backslash of
// the document path, or is empty when there is none.
TEST(ProcessRules, ShellWorkingFolderFallsBackToTheProgramsFolder) {
  EXPECT_EQ(ShellWorkingFolder("C:\\a\\b\\doc.txt", "D:\\w\\"), "D:\\w\\");
  EXPECT_EQ(ShellWorkingFolder("C:\\a\\b\\doc.txt", ""), "C:\\a\\b\\");
  EXPECT_EQ(ShellWorkingFolder("doc.txt", ""), "");
  EXPECT_EQ(ShellWorkingFolder("C:/a/doc.txt", ""), "");  // only "\" separates here
  EXPECT_EQ(ShellWorkingFolder("\\", ""), "\\");
}

TEST(ProcessRules, UpperCasingShiftsAsciiLettersAndTheHighBlock) {
  EXPECT_EQ(UpperCaseProcessName("app.exe"), "APP.EXE");
  EXPECT_EQ(UpperCaseProcessName("Az09_-{}"), "AZ09_-{}");
  // E0..FF move down by 32; C0..DF and other high bytes stay.
  EXPECT_EQ(UpperCaseProcessName("\xE0\xE9\xF7\xFF"), "\xC0\xC9\xD7\xDF");
  EXPECT_EQ(UpperCaseProcessName("\xC0\xDF\x9A\xB5"), "\xC0\xDF\x9A\xB5");
  EXPECT_EQ(UpperCaseProcessName(""), "");
}

struct MatchCase {
  const char* exeFile;
  const char* name;
  bool match;
};

// Only the part after the last "\" or "/" is compared, and it must equal the whole upper-cased
// name, so a partial or longer name does not match.
TEST(ProcessRules, EntryMatchesByUpperCasedFileNamePart) {
  const MatchCase cases[] = {
      {"APP.EXE", "app.exe", true},
      {"app.exe", "APP.EXE", true},
      {"C:\\Program Files\\App\\App.exe", "app.exe", true},
      {"C:/tools/app.exe", "app.exe", true},
      {"C:\\tools\\app.exe", "tools\\app.exe", false},  // a name with a folder never matches
      {"app.exe", "", false},
      {"", "", false},
      {"app.exe.bak", "app.exe", false},
      {"myapp.exe", "app.exe", false},
      {"caf\xE9.exe", "CAF\xC9.EXE", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(ProcessEntryMatches(c.exeFile, UpperCaseProcessName(c.name)), c.match)
        << c.exeFile << " vs " << c.name;
  }
}

}  // namespace
}  // namespace qv
