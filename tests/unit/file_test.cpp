/*
 * Runs File and the free file helpers on a real file in the test temp folder: write, seek,
 * truncate and size while it is open, then existence and size after it closes. It also checks that
 * Read fails when fewer bytes remain than asked for, where ReadSome returns the count it got, and
 * that a removed file cannot be opened and has size -1.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qv {
namespace {

std::string TempPath(const char* name) { return testing::TempDir() + name; }

TEST(File, WriteReadTruncateRoundTrip) {
  const std::string path = TempPath("qv_file_test.bin");
  std::remove(path.c_str());
  {
    // The inner scope closes the file when f is destroyed, before FileExists and FileSizeOf look
    // at it.
    File f;
    ASSERT_TRUE(f.Open(path, FileOpen::CreateAlwaysShareRead));
    ASSERT_TRUE(f.Write("hello world", 11));
    ASSERT_TRUE(f.Seek(5));
    ASSERT_TRUE(f.Truncate());
    EXPECT_EQ(f.Size(), 5);
  }
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FolderExists(path));
  EXPECT_EQ(FileSizeOf(path), 5);
  File f;
  ASSERT_TRUE(f.Open(path, FileOpen::ReadShared));
  char buf[8] = {};
  EXPECT_FALSE(f.Read(buf, 6));  // only 5 bytes there
  ASSERT_TRUE(f.Seek(0));
  EXPECT_EQ(f.ReadSome(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  f.Close();
  std::remove(path.c_str());
  EXPECT_FALSE(f.Open(path, FileOpen::ReadShared));
  EXPECT_EQ(FileSizeOf(path), -1);
}

}  // namespace
}  // namespace qv
