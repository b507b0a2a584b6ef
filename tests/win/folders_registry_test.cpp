// Registry strings and folders on a real (Wine) system.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/folders.h"
#include "platform/registry_strings.h"

namespace qv {
namespace {

// All registry-string tests work under this key in HKEY_CURRENT_USER, which lies below the tree
// that TearDown deletes.
const char kTestKey[] = "Software\\QuorvelTests\\RegistryStrings";

class RegistryStringsTest : public ::testing::Test {
 protected:
  // RegDeleteTreeA removes the whole test tree after each test, even when a test stops midway, so
  // no test sees values left by another; its result is ignored, since the tree may not exist.
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QuorvelTests"); }
};

// Each case is written and read back unchanged: the empty name is the key's unnamed default value,
// and the cases also cover empty text, leading and trailing blanks, bytes above 0x7F and the
// longest text that still fits.
TEST_F(RegistryStringsTest, RoundTrips) {
  const struct {
    const char* valueName;
    std::string text;
  } cases[] = {
      {"Plain", "hello"},
      {"", "the default value"},
      {"Empty", ""},
      {"Blanks", "  a b  "},
      {"HighBytes", "Zur\xFC" "ck \xA9"},
      {"Longest", std::string(254, 'x')},  // 254 bytes and the terminating zero fill the 255-byte buffer
  };
  // The value name is streamed into each failure message so a failing case can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, c.valueName, c.text), kRegistryWritten)
        << c.valueName;
    EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, c.valueName), c.text) << c.valueName;
  }
}

// From 255 bytes on, the text and its terminating zero no longer fit the 255-byte read buffer, so
// ReadRegistryString gives the empty string even though the write succeeds.
TEST_F(RegistryStringsTest, ValuesOverTheLimitReadAsEmpty) {
  for (size_t length : {255u, 256u, 300u, 70000u}) {
    const std::string name = "Long" + std::to_string(length);
    ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, name, std::string(length, 'y')),
              kRegistryWritten);
    EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, name), "") << length;
  }
}

// Querying with a null data pointer returns only the type and the stored size; "abc" with its zero
// takes 3 + 1 = 4 bytes.
TEST_F(RegistryStringsTest, TheTerminatingZeroIsStored) {
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, "Zero", "abc"), kRegistryWritten);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Zero", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 4u);
}

// Values are stored here with the registry API itself, not with WriteRegistryString, to show that
// the reader returns their bytes as text whatever their type.
TEST_F(RegistryStringsTest, OtherTypesAreReadAsText) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kTestKey, &key), ERROR_SUCCESS);
  const char unterminated[] = {'a', 'b', 'c'};
  // These three bytes have no terminating zero, yet the read yields exactly "abc" with nothing
  // after it.
  RegSetValueExA(key, "Binary", 0, REG_BINARY, reinterpret_cast<const BYTE*>(unterminated), sizeof unterminated);
  const DWORD number = 0x00333231;  // "123" and a zero byte
  RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, "Binary"), "abc");
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, "Number"), "123");
}

// A missing key and a missing value both read as the empty string, the same result as a stored
// empty value.
TEST_F(RegistryStringsTest, MissingKeyOrValueReadsAsEmpty) {
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, "Software\\QuorvelTests\\NoSuchKey", "x"), "");
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, "There", "1"), kRegistryWritten);
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, "NotThere"), "");
}

// The 300-character last component makes key creation fail, so WriteRegistryString reports
// kRegistryKeyFailed.
TEST_F(RegistryStringsTest, KeyThatCannotBeCreatedGivesZero) {
  // A key name component may hold at most 255 characters.
  const std::string tooLong = std::string(kTestKey) + "\\" + std::string(300, 'k');
  EXPECT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, tooLong, "v", "t"), kRegistryKeyFailed);
}

// Here the key is created fine but setting the 20000-character value name fails, so the result is
// kRegistryValueFailed instead.
TEST_F(RegistryStringsTest, ValueThatCannotBeSetGivesOne) {
  // A value name may hold at most 16383 characters; the key itself is fine.
  const std::string tooLong(20000, 'n');
  EXPECT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, tooLong, "t"), kRegistryValueFailed);
}

// Writing to a key that already exists opens it rather than failing, and overwriting A leaves the
// sibling value B untouched.
TEST_F(RegistryStringsTest, ExistingKeyIsOpened) {
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, "A", "1"), kRegistryWritten);
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, "B", "2"), kRegistryWritten);
  EXPECT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, "A", "3"), kRegistryWritten);
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, "A"), "3");
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, "B"), "2");
}

// Calls a system folder query such as GetSystemDirectoryA with a MAX_PATH buffer and keeps the n
// characters it reports; these answers carry no trailing backslash, so callers add one.
std::string SystemCall(UINT (*call)(LPSTR, UINT)) {
  char buffer[MAX_PATH] = {};
  const UINT n = call(buffer, MAX_PATH);
  return std::string(buffer, n);
}

// The substr check takes the last two characters, or the whole text when it is shorter, so a
// folder ending in two backslashes fails.
TEST(SpecialFolderWinTest, FoldersEndWithOneBackslash) {
  for (int32_t code : {0, 2, 5, 7, 20, 23, 26, -1, -2, -3, -4, -5, -6, 43}) {
    const std::string folder = SpecialFolder(code);
    ASSERT_FALSE(folder.empty()) << code;
    EXPECT_EQ(folder.back(), '\\') << code;
    EXPECT_NE(folder.substr(folder.size() >= 2 ? folder.size() - 2 : 0), "\\\\") << code;
  }
}

// Each code is checked against what the system reports directly: -2 and -3 add one backslash to
// the system and Windows directories, -4 is the temp path as it stands, -5 lies under
// SpecialFolder(26), and -6 is the machine's ProgramFilesDir registry value plus a backslash.
TEST(SpecialFolderWinTest, SystemFoldersAreTheSystemsAnswers) {
  EXPECT_EQ(SpecialFolder(-2), SystemCall(GetSystemDirectoryA) + "\\");
  EXPECT_EQ(SpecialFolder(-3), SystemCall(GetWindowsDirectoryA) + "\\");
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  EXPECT_EQ(SpecialFolder(-4), temp);  // already ends with a backslash
  EXPECT_EQ(SpecialFolder(-5), SpecialFolder(26) + "Microsoft\\Internet Explorer\\Quick Launch\\");
  EXPECT_EQ(SpecialFolder(-6),
            ReadRegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                               "ProgramFilesDir") + "\\");
}

// Negative codes other than those handled elsewhere in these tests, and positive codes the shell
// does not know, give the empty string rather than an error.
TEST(SpecialFolderWinTest, CodesWithoutAFolderGiveTheEmptyText) {
  // The shell looks only at the low byte of a code (the rest are flags), so
  // only codes whose low byte names no folder are listed here.
  for (int32_t code : {-8, -11, 0x7FFF, 0x00FE}) EXPECT_EQ(SpecialFolder(code), "") << code;
}

// The drive root already ends with a backslash, so -1 must not add a second one; the previous
// current directory is saved and restored so later tests are unaffected.
TEST(SpecialFolderWinTest, CurrentFolderAtTheRootOfADrive) {
  char saved[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  EXPECT_EQ(SpecialFolder(-1), "C:\\");
  SetCurrentDirectoryA(saved);
}

// Removes the registry trees that the tool-folder tests create under the user's classes and
// software keys.
class ToolFolderWinTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\PureBasic.exe");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\IonicWind");
  }
};

TEST_F(ToolFolderWinTest, DevelopmentToolFromTheUsersClasses) {
  ASSERT_TRUE(VersionTest()) << "the systems the tests run on report a build number";
  const char key[] = "Software\\Classes\\PureBasic.exe\\shell\\open\\command";
  // The open command's default value holds the quoted executable path followed by its argument; -7
  // gives the folder of that executable without the quotes or the file name.
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, key, "", "\"C:\\PB\\PureBasic.exe\" \"%1\""),
            kRegistryWritten);
  EXPECT_EQ(SpecialFolder(-7), "C:\\PB\\");
  // The tool's macro expands to the same folder, and the text after it is appended directly
  // because the folder already ends in a backslash.
  EXPECT_EQ(ExpandFolderMacros("%PureBasic%Examples", false), "C:\\PB\\Examples");
  // A command longer than the 522-byte buffer is not read.
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, key, "", "C:\\" + std::string(600, 'p') + "\\pb.exe"),
            kRegistryWritten);
  // With the command unread there is no folder, so -7 gives the empty string rather than a
  // truncated path.
  EXPECT_EQ(SpecialFolder(-7), "");
  // One that fits is, even beyond the 255 bytes of a plain registry string.
  const std::string folder = "C:\\" + std::string(400, 'q') + "\\";
  // This command is unquoted and followed by an argument; the folder is everything up to the
  // backslash before "pb.exe": 3 + 400 + 1 = 404 characters, within the 522-byte buffer.
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, key, "", folder + "pb.exe %1"), kRegistryWritten);
  EXPECT_EQ(SpecialFolder(-7), folder);
}

// A tool's folder is the parent of its bin value: "D:\\Tools\\Aurora\\bin" gives
// "D:\\Tools\\Aurora\\"; -10 has no value written here and is expected below ProgramFilesDir.
TEST_F(ToolFolderWinTest, IonicWindToolsFromTheirBinValues) {
  ASSERT_EQ(WriteRegistryString(RegistryRoot::CurrentUser, "Software\\IonicWind\\Aurora\\PATHS", "BIN",
                                "D:\\Tools\\Aurora\\bin"),
            kRegistryWritten);
  EXPECT_EQ(SpecialFolder(-9), "D:\\Tools\\Aurora\\");
  const std::string programFiles =
      ReadRegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  EXPECT_EQ(SpecialFolder(-10), programFiles + "\\EBDev\\");
}

// With true, a bare name is placed under the -6 folder, while the path with a drive comes back
// unchanged, its %Windows% left unexpanded.
TEST(ExpandFolderMacrosWinTest, MacrosTakeTheRunningSystemsFolders) {
  EXPECT_EQ(ExpandFolderMacros("%System%regsvr32.exe", false), SpecialFolder(-2) + "regsvr32.exe");
  EXPECT_EQ(ExpandFolderMacros("MyApp", true), SpecialFolder(-6) + "MyApp");
  EXPECT_EQ(ExpandFolderMacros("C:\\Apps\\%Windows%", true), "C:\\Apps\\%Windows%");
}

class CreateFolderPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SpecialFolder(-4) already ends with a backslash; the process id keeps the root distinct when
    // several test processes run at once.
    root_ = SpecialFolder(-4) + "qv_folders_" + std::to_string(GetCurrentProcessId());
  }
  void TearDown() override {
    // Shallow tree made by the tests below; removed leaf first.
    for (const char* sub : {"\\a\\b\\c", "\\a\\b", "\\a", "\\file\\x", "\\file", ""}) {
      const std::string path = root_ + sub;
      // RemoveDirectoryA only removes an empty folder, hence the leaf-first order; entries that
      // are files, such as "\\file", are deleted instead, and the empty suffix removes root_
      // itself last.
      if (!RemoveDirectoryA(path.c_str())) DeleteFileA(path.c_str());
    }
  }
  // A missing path gives INVALID_FILE_ATTRIBUTES, and a file lacks the directory flag, so both
  // count as not a folder.
  static bool IsFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::string root_;
};

// Every missing level below the temp folder is made in one call; a path that already exists, with
// or without a trailing backslash, and a drive root also count as success.
TEST_F(CreateFolderPathTest, CreatesEveryMissingFolder) {
  EXPECT_TRUE(CreateFolderPath(root_ + "\\a\\b\\c"));
  EXPECT_TRUE(IsFolder(root_ + "\\a\\b\\c"));
  EXPECT_TRUE(CreateFolderPath(root_ + "\\a\\b\\c\\"));  // already there
  EXPECT_TRUE(CreateFolderPath("C:\\"));
}

TEST_F(CreateFolderPathTest, FileInTheWayFails) {
  ASSERT_TRUE(CreateFolderPath(root_));
  const std::string file = root_ + "\\file";
  // CREATE_ALWAYS makes an empty file named "file" inside root_, where the next call needs a
  // folder.
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The file blocks the path, so the call fails and no folder is made below it.
  EXPECT_FALSE(CreateFolderPath(file + "\\x"));
  EXPECT_FALSE(IsFolder(file + "\\x"));
}

}  // namespace
}  // namespace qv
