/*
 * Tests the helpers that read a task line made of fields separated by bars: the kind from the
 * first field, field access counted from 1, a decimal reader that wraps in 32 bits, placeholder
 * replacement for the installation and start-menu folders, and helpers for paths, shortcut names
 * and quoting. The UserTaskKind cases give what reading the first field by the decimal rule and
 * then keeping its low byte signed would give. For example, "266" reads as 266, whose low byte is
 * 10.
 */
#include "setup/user_task_line.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(UserTaskKind, ReadsTheFirstFieldsLowByteSigned) {
  const struct {
    const char* line;
    int8_t kind;
  } cases[] = {{"10|a", 10}, {"266", 10}, {"255|x", -1}, {"", 0}, {" 5|x", 5}, {"x|5", 0}, {"2147483653|a", 5}};
  for (const auto& c : cases) EXPECT_EQ(UserTaskKind(c.line), c.kind) << c.line;
}

TEST(TaskFields, SplitsAtEveryBarAndReadsMissingFieldsAsEmpty) {
  // The two trailing bars make fields 4 and 5 empty, so Count is 5. Index 0 and indexes past the
  // count return an empty string rather than failing.
  const TaskFields f("1|Tools\\Readme|readme.txt||");
  EXPECT_EQ(f.Count(), 5u);
  EXPECT_EQ(f[1], "1");
  EXPECT_EQ(f[2], "Tools\\Readme");
  EXPECT_EQ(f[3], "readme.txt");
  EXPECT_EQ(f[4], "");
  EXPECT_EQ(f[5], "");
  EXPECT_EQ(f[6], "");
  EXPECT_EQ(f[0], "");  // fields count from 1
  EXPECT_EQ(f[1000], "");
}

TEST(TaskFields, LineWithoutBarIsOneField) {
  const TaskFields f("7");
  EXPECT_EQ(f.Count(), 1u);
  EXPECT_EQ(f[1], "7");
  EXPECT_EQ(f[2], "");
}

TEST(ReadTaskDecimal, FollowsTheDecimalRule) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {"12", 12},
      {"  \t 12x3", 12},
      {"+7", 7},
      {"-1", -1},
      {"- 1", 0},  // the sign must touch the digits
      {"255", 255},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},       // wraps in 32 bits
      {"2147483649", -2147483647},     // HKEY_CURRENT_USER as task lines write it
      {"-2147483647", -2147483647},
      {"4294967296", 0},
      {"4294967297", 1},
      {"99999999999999999999", static_cast<int32_t>(0x6BC75E2D630FFFFFull & 0xFFFFFFFFull)},
      {"\n5", 0},  // only spaces and tabs are skipped
  };
  // Digits accumulate in 32 bits, dropping whatever overflows, so 4294967296 gives 0 and
  // 4294967297 gives 1. Reading stops at the first character that is not a digit, as "12x3" shows.
  for (const Case& c : cases) EXPECT_EQ(ReadTaskDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(LowSignedByte, KeepsTheLowByteSigned) {
  // Only the low 8 bits are kept and read as signed, so 128 becomes -128 and 266 becomes 10.
  EXPECT_EQ(LowSignedByte(0), 0);
  EXPECT_EQ(LowSignedByte(10), 10);
  EXPECT_EQ(LowSignedByte(256), 0);   // kind 256 acts as kind 0
  EXPECT_EQ(LowSignedByte(255), -1);  // kind 255 acts as -1
  EXPECT_EQ(LowSignedByte(-1), -1);
  EXPECT_EQ(LowSignedByte(127), 127);
  EXPECT_EQ(LowSignedByte(128), -128);
  EXPECT_EQ(LowSignedByte(266), 10);
}

TEST(ReplaceAll, ReplacesEveryOccurrenceCaseSensitively) {
  EXPECT_EQ(ReplaceAll("%ProgDir%a%ProgDir%", "%ProgDir%", "C:\\P\\"), "C:\\P\\aC:\\P\\");
  EXPECT_EQ(ReplaceAll("%progdir%a", "%ProgDir%", "X"), "%progdir%a");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // the replacement is not scanned again
  // An empty pattern leaves the text unchanged rather than matching at every position.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "x"), "");
}

TEST(Placeholders, PreferenceValuesReplaceInTheirOrder) {
  const std::string i = "C:\\App\\", s = "C:\\Menu\\";
  // The start-menu folder is replaced first, then the installation folder for both of its names,
  // then the language ID written in decimal.
  EXPECT_EQ(ReplacePreferencePlaceholders("%StartMenuDir%|%InstallDir%|%ProgDir%|%LanguageID%", i, s, 7),
            "C:\\Menu\\|C:\\App\\|C:\\App\\|7");
  // A start-menu folder that itself holds a later placeholder has it replaced too.
  EXPECT_EQ(ReplacePreferencePlaceholders("%StartMenuDir%", i, "%ProgDir%x", 0), "C:\\App\\x");
  // ReplaceInstallDir fills %InstallDir% and %ProgDir% with the same folder and leaves
  // %StartMenuDir% as it is.
  EXPECT_EQ(ReplaceInstallDir("%InstallDir%bin;%ProgDir%lib;%StartMenuDir%", i),
            "C:\\App\\bin;C:\\App\\lib;%StartMenuDir%");
}

TEST(LinkFileName, AppendsTheSuffixUnlessPresentInLowerCase) {
  EXPECT_EQ(LinkFileName("Readme"), "Readme.lnk");
  EXPECT_EQ(LinkFileName("Readme.lnk"), "Readme.lnk");
  // The suffix test is case-sensitive, so ".LNK" still gets ".lnk" appended. "lnk" without the dot
  // does not count as the suffix either.
  EXPECT_EQ(LinkFileName("Readme.LNK"), "Readme.LNK.lnk");
  EXPECT_EQ(LinkFileName(""), ".lnk");
  EXPECT_EQ(LinkFileName("lnk"), "lnk.lnk");
  EXPECT_EQ(LinkFileName(".lnk"), ".lnk");
}

TEST(PathParts, SplitAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
  } cases[] = {
      {"C:\\App\\bin\\tool.exe", "C:\\App\\bin\\", "tool.exe"},
      {"C:\\App/tool.exe", "C:\\App/", "tool.exe"},
      {"tool.exe", "", "tool.exe"},
      {"C:\\App\\", "C:\\App\\", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.file) << c.path;
  }
}

TEST(QuoteForCommandLine, KeepsAPathWithBlanksTogether) {
  // The whole path is wrapped in double quotes, so its blanks do not split it into several
  // arguments.
  EXPECT_EQ(QuoteForCommandLine("C:\\Program Files\\App\\x.dll"), "\"C:\\Program Files\\App\\x.dll\"");
}

}  // namespace
}  // namespace qv
