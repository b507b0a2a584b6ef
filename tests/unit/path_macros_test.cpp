/*
 * Checks folder lookup and path expansion against FakeSystemFolders, which records every shell
 * query in shellCalls. SpecialFolder maps a numeric code to a folder ending in a backslash, or to
 * empty text when the folder is missing. ToolFolderFromCommand takes the folder out of a
 * registered open command, and ExpandFolderMacros replaces the percent-sign macros using
 * SpecialFolder's results. FolderPathSteps lists the nested folders of a path one by one, each
 * step ending where a new folder name ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_system_folders.h"
#include "platform/folders.h"

namespace qv {
namespace {

using testing::FakeSystemFolders;

// In the typical fake, found folders end in a backslash; code 23, which the fake shell lacks, and
// codes outside the handled set, including both int32 extremes, give empty text.
TEST(SpecialFolderTest, CodesOfATypicalMachine) {
  const FakeSystemFolders system = FakeSystemFolders::Typical();
  const struct {
    int32_t code;
    const char* folder;
  } cases[] = {
      {0, "C:\\Users\\ann\\Desktop\\"},
      {2, "C:\\Users\\ann\\Start Menu\\Programs\\"},
      {5, "C:\\Users\\ann\\Documents\\"},
      {7, "C:\\Users\\ann\\Start Menu\\Programs\\Startup\\"},
      {20, "C:\\WINDOWS\\Fonts\\"},
      {23, ""},  // the shell has no such folder here
      {26, "C:\\Users\\ann\\AppData\\"},
      {-1, "C:\\Work\\"},
      {-2, "C:\\WINDOWS\\system32\\"},
      {-3, "C:\\WINDOWS\\"},
      {-4, "C:\\Temp\\"},  // one backslash, as the system reported
      {-5, "C:\\Users\\ann\\AppData\\Microsoft\\Internet Explorer\\Quick Launch\\"},
      {-6, "C:\\Program Files\\"},
      {43, "C:\\Program Files\\Common Files\\"},
      {-7, "C:\\PB\\"},
      {-8, ""},
      {-9, "D:\\Tools\\Aurora\\"},
      {-10, "D:\\EB\\"},
      {-11, ""},
      {INT32_MIN, ""},
      {INT32_MAX, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SpecialFolder(c.code, system), c.folder) << c.code;
}

// Code 43 is built from the program files folder: even with a shell entry for 43, no shell call is
// made.
TEST(SpecialFolderTest, CommonFilesNeverAsksTheShell) {
  FakeSystemFolders system = FakeSystemFolders::Typical();
  system.shell[43] = "X:\\FromShell";
  EXPECT_EQ(SpecialFolder(43, system), "C:\\Program Files\\Common Files\\");
  EXPECT_TRUE(system.shellCalls.empty());
}

// A folder that already ends in a backslash gets no second one.
TEST(SpecialFolderTest, RootOfADriveKeepsOneBackslash) {
  FakeSystemFolders system;
  system.current = "C:\\";
  EXPECT_EQ(SpecialFolder(-1, system), "C:\\");
}

// The default fake has no folders, so most codes give empty text, but codes -5, -9 and -10 still
// append their fixed relative part to the empty base.
TEST(SpecialFolderTest, MissingFoldersGiveTheEmptyText) {
  const FakeSystemFolders system;
  for (int32_t code : {-1, -2, -3, -4, -6, 43, -7, 0, 2, 26}) EXPECT_EQ(SpecialFolder(code, system), "") << code;
  // Quick Launch without an application data folder: the relative part alone.
  EXPECT_EQ(SpecialFolder(-5, system), "Microsoft\\Internet Explorer\\Quick Launch\\");
  // IonicWind tools without their "BIN" value and without Program Files.
  EXPECT_EQ(SpecialFolder(-9, system), "\\Aurora\\");
  EXPECT_EQ(SpecialFolder(-10, system), "\\EBDev\\");
}

// Codes -9 and -10 fall back on program files plus a fixed folder name; once a bin value is set,
// its last three characters are cut and a backslash is added, so "D:\A\xbin" gives "D:\A\x\",
// while "bin" or "b" give empty text.
TEST(SpecialFolderTest, IonicWindToolsFallBackOnProgramFiles) {
  FakeSystemFolders system;
  system.SetProgramFiles("C:\\Program Files");
  EXPECT_EQ(SpecialFolder(-9, system), "C:\\Program Files\\Aurora\\");
  EXPECT_EQ(SpecialFolder(-10, system), "C:\\Program Files\\EBDev\\");
  system.SetIonicWindBin("Aurora", "bin");  // nothing left after the cut
  EXPECT_EQ(SpecialFolder(-9, system), "");
  system.SetIonicWindBin("Aurora", "b");
  EXPECT_EQ(SpecialFolder(-9, system), "");
  system.SetIonicWindBin("Aurora", "D:\\A\\xbin");
  EXPECT_EQ(SpecialFolder(-9, system), "D:\\A\\x\\");  // the trailing backslash rule still applies
}

// Code -7 reads only the classes-root applications key and the current user's classes key when the
// version test is true, and only the local machine's classes key when it is false.
TEST(SpecialFolderTest, DevelopmentToolFolderDependsOnTheVersionTest) {
  const std::string command = "\"C:\\PB\\PureBasic.exe\" \"%1\"";
  const RegistryRoot hkcr = RegistryRoot::ClassesRoot, hkcu = RegistryRoot::CurrentUser,
                     hklm = RegistryRoot::LocalMachine;
  const std::string apps = "Applications\\PureBasic.exe\\shell\\open\\command";
  const std::string classes = "Software\\Classes\\PureBasic.exe\\shell\\open\\command";
  const struct {
    bool versionTest;
    RegistryRoot root;
    std::string key;
    const char* folder;
  } cases[] = {
      {true, hkcr, apps, "C:\\PB\\"},  {true, hkcu, classes, "C:\\PB\\"}, {true, hklm, classes, ""},
      {false, hklm, classes, "C:\\PB\\"}, {false, hkcr, apps, ""},        {false, hkcu, classes, ""},
  };
  for (const auto& c : cases) {
    FakeSystemFolders system;
    system.versionTest = c.versionTest;
    system.commands[{c.root, c.key}] = command;
    EXPECT_EQ(SpecialFolder(-7, system), c.folder) << c.versionTest << " " << c.key;
  }
  // The applications key comes first; the user's classes only when it gives nothing.
  FakeSystemFolders both;
  both.commands[{hkcr, apps}] = "C:\\First\\pb.exe %1";
  both.commands[{hkcu, classes}] = "C:\\Second\\pb.exe %1";
  EXPECT_EQ(SpecialFolder(-7, both), "C:\\First\\");
  both.commands[{hkcr, apps}] = "pb.exe %1";  // no folder in it
  EXPECT_EQ(SpecialFolder(-7, both), "C:\\Second\\");
}

// The leading quote is skipped, the text is cut at "%1", and the folder runs up to the last "\" or
// "/" before the cut or before a "|"; with no separator the result is empty.
TEST(ToolFolderFromCommandTest, Cases) {
  const struct {
    const char* command;
    const char* folder;
  } cases[] = {
      {"\"C:\\PB\\PureBasic.exe\" \"%1\"", "C:\\PB\\"},
      {"C:\\PB\\PureBasic.exe %1", "C:\\PB\\"},
      {"C:\\PB\\PureBasic.exe", "C:\\PB\\"},
      {"\"C:\\PB\\PureBasic.exe\"", "C:\\PB\\"},
      {"C:/PB/PureBasic.exe %1", "C:/PB/"},
      {"PureBasic.exe %1", ""},
      {"", ""},
      {"\"", ""},
      {"\"\\", "\\"},
      {"C:\\PB\\PureBasic.exe \"%1\" /x C:\\Other\\", "C:\\PB\\"},  // cut at "%1"
      {"C:\\PB\\x.exe /p C:\\Y\\%1", "C:\\PB\\x.exe /p C:\\Y\\"},
      {"C:\\P|B\\PureBasic.exe", "C:\\"},  // the separator scan stops at "|"
      {"|C:\\PB\\x.exe", ""},
      {"%1\\x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolFolderFromCommand(c.command), c.folder) << c.command;
}

struct ExpandCase {
  const char* path;
  bool relative;
  const char* expanded;
};

// A path starting with a drive and backslash is left as is, macros match case-sensitively, and
// each replacement already ends in a backslash, so "%ProgramFiles%\MyApp" gets two backslashes in
// a row.
TEST(ExpandFolderMacrosTest, Cases) {
  const FakeSystemFolders system = FakeSystemFolders::Typical();
  const ExpandCase cases[] = {
      {"C:\\Apps\\%Windows%", true, "C:\\Apps\\%Windows%"},
      {"C:\\Apps\\%Windows%", false, "C:\\Apps\\%Windows%"},
      {"MyApp", true, "C:\\Program Files\\MyApp"},
      {"MyApp", false, "MyApp"},
      {"", true, "C:\\Program Files\\"},
      {"", false, ""},
      {"50%", true, "C:\\Program Files\\50%"},
      {"%ProgramFiles%\\MyApp", true, "C:\\Program Files\\\\MyApp"},
      {"%ProgramFiles%MyApp", true, "C:\\Program Files\\MyApp"},
      {"%ProgramFiles%MyApp", false, "C:\\Program Files\\MyApp"},
      {"%programfiles%MyApp", true, "%programfiles%MyApp"},
      {"%programfiles%MyApp", false, "%programfiles%MyApp"},
      {"%Unknown%\\MyApp", true, "%Unknown%\\MyApp"},
      {"%Unknown%\\MyApp", false, "%Unknown%\\MyApp"},
      {"%Windows%", false, "C:\\WINDOWS\\"},
      {"%System%regsvr32.exe", false, "C:\\WINDOWS\\system32\\regsvr32.exe"},
      {"%CommonFiles%X", false, "C:\\Program Files\\Common Files\\X"},
      {"%AppData%X", false, "C:\\Users\\ann\\AppData\\X"},
      {"%StartUp%X", false, "C:\\Users\\ann\\Start Menu\\Programs\\Startup\\X"},
      {"%QuickLaunch%X", false, "C:\\Users\\ann\\AppData\\Microsoft\\Internet Explorer\\Quick Launch\\X"},
      {"%MyDocuments%X", false, "C:\\Users\\ann\\Documents\\X"},
      {"%PureBasic%X", false, "C:\\PB\\X"},
      {"%Fonts%X", false, "C:\\WINDOWS\\Fonts\\X"},
      {"%Emergency%X", false, "D:\\EB\\X"},
      {"%Aurora%X", false, "D:\\Tools\\Aurora\\X"},
      {"%Windows%%Windows%", false, "C:\\WINDOWS\\C:\\WINDOWS\\"},
      {"%Fonts%|%Windows%", true, "C:\\WINDOWS\\Fonts\\|C:\\WINDOWS\\"},
      {"D:%Windows%", true, "D:C:\\WINDOWS\\"},  // only "X:\" marks a drive path
      {"%%Windows%%", false, "%C:\\WINDOWS\\%"},
  };
  for (const ExpandCase& c : cases) {
    EXPECT_EQ(ExpandFolderMacros(c.path, c.relative, system), c.expanded) << c.path << " " << c.relative;
  }
}

// Without a shell entry for the fonts code, its macro becomes empty text instead of staying in the
// path.
TEST(ExpandFolderMacrosTest, MissingFolderReplacesItsMacroByNothing) {
  FakeSystemFolders system = FakeSystemFolders::Typical();
  system.shell.erase(20);
  EXPECT_EQ(ExpandFolderMacros("%Fonts%x.ttf", false, system), "x.ttf");
}

TEST(ExpandFolderMacrosTest, MacrosAreReplacedInOrder) {
  // A folder that itself holds a later macro is expanded again; an earlier one is not.
  FakeSystemFolders system = FakeSystemFolders::Typical();
  system.windows = "W%Fonts%";
  system.shell[20] = "F%Windows%";
  // Trace: "%Windows%" becomes "W%Fonts%\"; the later fonts macro then expands to "F%Windows%\",
  // giving "WF%Windows%\\", and the earlier macro is not expanded again.
  EXPECT_EQ(ExpandFolderMacros("%Windows%", false, system), "WF%Windows%\\\\");
}

// Every folder is looked up even when the path holds no known macro; a path beginning with a drive
// and backslash causes no lookup at all.
TEST(ExpandFolderMacrosTest, EveryFolderIsLookedUp) {
  const FakeSystemFolders system = FakeSystemFolders::Typical();
  ExpandFolderMacros("%None%", false, system);
  // The shell codes among the twelve macros, in macro order (Quick Launch asks for 26 too).
  const std::vector<int32_t> expected = {26, 7, 26, 5, 20};
  EXPECT_EQ(system.shellCalls, expected);
  system.shellCalls.clear();
  ExpandFolderMacros("C:\\%None%", false, system);
  EXPECT_TRUE(system.shellCalls.empty());
}

// The drive root and a UNC server or share are never steps; a trailing backslash is dropped, and a
// doubled backslash stays inside its step.
TEST(FolderPathStepsTest, Cases) {
  using Steps = std::vector<std::string>;
  const struct {
    const char* path;
    Steps steps;
  } cases[] = {
      {"C:\\a\\b", {"C:\\a", "C:\\a\\b"}},
      {"C:\\a\\b\\", {"C:\\a", "C:\\a\\b"}},
      {"C:\\", {}},
      {"C:", {}},
      {"", {}},
      {"\\a", {"\\a"}},
      {"a\\b", {"a", "a\\b"}},
      {"C:\\a\\\\b", {"C:\\a", "C:\\a\\\\b"}},
      {"\\\\server\\share\\a\\b", {"\\\\server\\share\\a", "\\\\server\\share\\a\\b"}},
      {"\\\\server\\share", {}},
      {"\\\\server", {}},
      {"\\\\", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderPathSteps(c.path), c.steps) << c.path;
}

}  // namespace
}  // namespace qv
