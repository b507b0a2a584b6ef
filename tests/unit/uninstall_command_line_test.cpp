#include "driver/uninstall_command_line.h"

#include <gtest/gtest.h>

#include "driver/uninstall_exit_codes.h"

namespace qv {
namespace {

TEST(UninstallCommandLine, SwitchesAndTheWorkingCopysArguments) {
  struct Case {
    const char* line;
    bool silent, deleteAll, workingCopy;
    const char* folder;
    uint64_t parent, pipe;
  } cases[] = {
      {"Uninstall.exe", false, false, false, "", 0, 0},
      {"\"C:\\Program Files\\App\\Uninstall.exe\" /Q", true, false, false, "", 0, 0},
      {"Uninstall.exe /q", true, false, false, "", 0, 0},
      {"\"C:\\My App\\Uninstall.exe\"", false, false, false, "", 0, 0},  // blanks inside the program's name
      {"Uninstall.exe /D", false, false, false, "", 0, 0},               // only the working copy deletes all
      {"U.exe /Q /D /QVWORK \"C:\\Program Files\\App\\\" 124 88", true, true, true, "C:\\Program Files\\App\\", 124,
       88},
      {"U.exe /QVWORK C:\\App\\ 1 2", false, false, true, "C:\\App\\", 1, 2},
      {"U.exe /QVWORK C:\\App\\ 1", false, false, false, "", 0, 0},    // an argument short
      {"U.exe /QVWORK C:\\App\\ x 2", false, false, false, "", 0, 0},  // not a number
      {"U.exe /QVWORK \"\" 1 2", false, false, false, "", 0, 0},       // no folder
      {"U.exe /QVWORK C:\\App\\ -1 2", false, false, false, "", 0, 0},
      {"U.exe /X /Q", true, false, false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const UninstallCommandLine parsed = ParseUninstallCommandLine(c.line);
    EXPECT_EQ(parsed.silent, c.silent);
    EXPECT_EQ(parsed.deleteAll, c.deleteAll);
    EXPECT_EQ(parsed.workingCopy, c.workingCopy);
    EXPECT_EQ(parsed.installFolder, c.folder);
    EXPECT_EQ(parsed.parentProcess, c.parent);
    EXPECT_EQ(parsed.resultPipe, c.pipe);
  }
}

TEST(UninstallCommandLine, WorkingCopyLineReadsBack) {
  const std::string line =
      WorkingCopyCommandLine("C:\\Temp\\{G}\\Uninstall.exe", true, true, "C:\\Program Files\\My App\\", 1234, 5678);
  const UninstallCommandLine parsed = ParseUninstallCommandLine(line);
  EXPECT_TRUE(parsed.silent);
  EXPECT_TRUE(parsed.deleteAll);
  EXPECT_TRUE(parsed.workingCopy);
  EXPECT_EQ(parsed.installFolder, "C:\\Program Files\\My App\\");
  EXPECT_EQ(parsed.parentProcess, 1234u);
  EXPECT_EQ(parsed.resultPipe, 5678u);
}

TEST(UninstallExitCodes, RefusedOutweighsRemainingFiles) {
  struct Case {
    uint32_t refused, remaining;
    UninstallExitCode code;
  } cases[] = {
      {0, 0, UninstallExitCode::kRemoved},
      {0, 2, UninstallExitCode::kFilesRemain},
      {1, 0, UninstallExitCode::kRefused},
      {3, 5, UninstallExitCode::kRefused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeOfRemoval({c.refused, c.remaining}), c.code) << c.refused << " " << c.remaining;
  }
}

}  // namespace
}  // namespace qv
