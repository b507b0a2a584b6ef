// Preference files on the real Windows file system: the sharing mode, files
// that open for reading only, and files created at close.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/file.h"
#include "platform/ini_file.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// Each test gets its own file in the temp folder, named after the test and deleted before and
// after it; TearDown closes ini_ first so a test that stops early leaves no handle open.
class PreferenceFileWin : public testing::Test {
 protected:
  void SetUp() override {
    path_ = TempFolderLongForm() + "qv_ini_win_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
            ".ini";
    Clear();
  }
  void TearDown() override {
    ini_.CloseIniFile();
    Clear();
  }
  // The read-only attribute is cleared first because DeleteFileA fails on a read-only file.
  void Clear() {
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path_.c_str());
  }
  void Put(const std::string& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Opens the test file as a second program would; the handle tests false when CreateFileA fails,
  // and GetLastError then tells why.
  UniqueFileHandle OpenOther(DWORD access, DWORD share) const {
    return UniqueFileHandle(
        CreateFileA(path_.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  std::string path_;
  PreferenceFile ini_;
};

TEST_F(PreferenceFileWin, WhileOpenOthersMayReadButNotWrite) {
  Put("[G]\r\nk=v\r\n");
  ini_.OpenIniFile(path_);
  // While the preference file is open, a writer is refused with a sharing violation but a reader
  // is let in; after close, even an exclusive write open succeeds.
  EXPECT_FALSE(OpenOther(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(OpenOther(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  ini_.CloseIniFile();
  EXPECT_TRUE(OpenOther(GENERIC_WRITE, 0));
}

TEST_F(PreferenceFileWin, AReadOnlyFileIsReadAndItsChangesAreLost) {
  Put("[G]\r\nk=v\r\n");
  ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  if (OpenOther(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
    // Wine run by root lets the host's permissions decide, and root may write.
    GTEST_SKIP() << "this system lets a read-only file be opened for writing";
  }
  ini_.OpenIniFile(path_);
  ASSERT_EQ(ini_.SelectIniGroup("G"), 1);
  EXPECT_EQ(ini_.ReadIniString("k"), "v");
  ini_.WriteIniString("k", "changed");
  EXPECT_EQ(ini_.ReadIniString("k"), "changed");  // kept in memory until close
  ini_.CloseIniFile();
  // The write-back at close fails on the read-only file, so it keeps its original bytes.
  EXPECT_EQ(Get(), "[G]\r\nk=v\r\n");
}

// Another program holds the file open for writing: only the read-only open
// succeeds, and the write-back fails silently.
TEST_F(PreferenceFileWin, AFileThatAnotherProgramWritesOpensForReadingOnly) {
  Put("[G]\r\nk=v\r\n");
  UniqueFileHandle writer = OpenOther(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer);
  ini_.OpenIniFile(path_);
  ASSERT_EQ(ini_.SelectIniGroup("G"), 1);
  EXPECT_EQ(ini_.ReadIniString("k"), "v");
  ini_.WriteIniString("new", "1");
  ini_.CloseIniFile();
  // The writer stays open through CloseIniFile and is released only before the file is read back.
  writer.Reset();
  EXPECT_EQ(Get(), "[G]\r\nk=v\r\n");
}

// Opening a missing file and only selecting a group writes nothing; a written value is kept in
// memory, and the file appears only at close, with CRLF line ends and " = " between key and value.
TEST_F(PreferenceFileWin, AMissingFileIsCreatedAtCloseOnlyWhenChanged) {
  ini_.OpenIniFile(path_);
  EXPECT_EQ(ini_.SelectIniGroup("Settings"), 0);
  ini_.CloseIniFile();
  EXPECT_FALSE(FileExists(path_));

  ini_.OpenIniFile(path_);
  ini_.SelectIniGroup("Settings");
  ini_.WriteIniInteger("LoginAdmin", 1);
  EXPECT_FALSE(FileExists(path_));
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "[Settings]\r\nLoginAdmin = 1\r\n");
}

// The missing folder is not created, so the write-back at close fails and no file appears.
TEST_F(PreferenceFileWin, AFileInAMissingFolderIsNotWritten) {
  const std::string missing = TempFolderLongForm() + "qv_no_such_folder\\uninstall.dat";
  ini_.OpenIniFile(missing);
  ini_.WriteIniString("k", "v");
  ini_.CloseIniFile();
  EXPECT_FALSE(FileExists(missing));
}

// The rewritten text is shorter than the old file, so the bytes past its end are cut off; the
// blank lines and the spaces around the key and value are dropped as well.
TEST_F(PreferenceFileWin, AShorterFileIsCutOffAfterWriteBack) {
  Put("[G]\r\n\r\n\r\n   k   =   a long value that will be replaced   \r\n\r\n\r\n");
  ini_.OpenIniFile(path_);
  ini_.SelectIniGroup("G");
  ini_.WriteIniString("k", "v");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "[G]\r\nk = v\r\n");
}

}  // namespace
}  // namespace qv
