/*
 * Checks how the uninstaller reads its command line and picks its exit code. Table-driven cases
 * cover each switch and the three arguments that follow /QVWORK. A round trip through
 * WorkingCopyCommandLine shows that ParseUninstallCommandLine reads back what it builds. A last
 * table shows how the refused and remaining counts choose the exit code.
 */
#include "driver/uninstall_command_line.h"

#include <gtest/gtest.h>

#include "driver/uninstall_exit_codes.h"

namespace qv {
namespace {

TEST(UninstallCommandLine, SwitchesAndTheWorkingCopysArguments) {
  // One row per command line with the fields the parsed result must hold; a line without a given
  // switch leaves that field empty, false or zero.
  struct Case {
    const char* line;
    bool silent, unattended, logRequested;
    const char* logPath;
    bool workingCopy;
    const char* folder;
    uint64_t parent, pipe;
  } cases[] = {
      {"Uninstall.exe", false, false, false, "", false, "", 0, 0},
      {"\"C:\\Program Files\\App\\Uninstall.exe\" /Q", true, false, false, "", false, "", 0, 0},
      {"Uninstall.exe /q", true, false, false, "", false, "", 0, 0},
      {"\"C:\\My App\\Uninstall.exe\"", false, false, false, "", false, "", 0, 0},  // blanks inside the program's name
      {"Uninstall.exe /D", false, false, false, "", false, "", 0, 0},               // no such switch (any more)
      {"Uninstall.exe /UNATTENDED", true, true, false, "", false, "", 0, 0},
      {"Uninstall.exe /verysilent /SuppressMsgBoxes /NORESTART", true, true, false, "", false, "", 0, 0},
      {"Uninstall.exe /LOG", false, false, true, "", false, "", 0, 0},
      {"Uninstall.exe \"/LOG=C:\\My Logs\\u.log\" /Q", true, false, true, "C:\\My Logs\\u.log", false, "", 0, 0},
      {"Uninstall.exe /log:u.log", false, false, true, "u.log", false, "", 0, 0},
      {"Uninstall.exe /LOGS=u.log", false, false, false, "", false, "", 0, 0},
      {"U.exe /Q /QVWORK \"C:\\Program Files\\App\\\" 124 88", true, false, false, "", true, "C:\\Program Files\\App\\",
       124, 88},
      {"U.exe /QVWORK C:\\App\\ 1 2", false, false, false, "", true, "C:\\App\\", 1, 2},
      {"U.exe /QVWORK C:\\App\\ 1", false, false, false, "", false, "", 0, 0},    // an argument short
      {"U.exe /QVWORK C:\\App\\ x 2", false, false, false, "", false, "", 0, 0},  // not a number
      {"U.exe /QVWORK \"\" 1 2", false, false, false, "", false, "", 0, 0},       // no folder
      {"U.exe /QVWORK C:\\App\\ -1 2", false, false, false, "", false, "", 0, 0},
      {"U.exe /X /Q", true, false, false, "", false, "", 0, 0},
  };
  // The rows show that /QVWORK needs exactly three arguments after it: folder, parent and pipe. If
  // one is missing, the folder is empty, or a number is negative or not a number, none of the
  // working-copy fields is set. /UNATTENDED and /verysilent set silent as well as unattended. /LOG
  // takes its path after '=' or ':', and /LOGS matches no switch.
  for (const Case& c : cases) {
    // Adds the command line to the message of any expectation that fails in this pass of the loop.
    SCOPED_TRACE(c.line);
    const UninstallCommandLine parsed = ParseUninstallCommandLine(c.line);
    EXPECT_EQ(parsed.silent, c.silent);
    EXPECT_EQ(parsed.unattended, c.unattended);
    EXPECT_EQ(parsed.logRequested, c.logRequested);
    EXPECT_EQ(parsed.logPath, c.logPath);
    EXPECT_EQ(parsed.workingCopy, c.workingCopy);
    EXPECT_EQ(parsed.installFolder, c.folder);
    EXPECT_EQ(parsed.parentProcess, c.parent);
    EXPECT_EQ(parsed.resultPipe, c.pipe);
  }
}

TEST(UninstallCommandLine, WorkingCopyLineReadsBack) {
  // The empty log stands for a line without /LOG. The blank in the third path checks that the
  // built line keeps the path as one argument.
  for (const char* log : {"", "C:\\Temp\\Uninstall.log", "C:\\My Logs\\u.log"}) {
    SCOPED_TRACE(log);
    const std::string line =
        WorkingCopyCommandLine("C:\\Temp\\{G}\\Uninstall.exe", true, log, "C:\\Program Files\\My App\\", 1234, 5678);
    const UninstallCommandLine parsed = ParseUninstallCommandLine(line);
    EXPECT_TRUE(parsed.silent);
    // Only a non-empty log path may set logRequested; for the empty case the line must carry no
    // /LOG at all.
    EXPECT_EQ(parsed.logRequested, log[0] != '\0');
    EXPECT_EQ(parsed.logPath, log);
    EXPECT_TRUE(parsed.workingCopy);
    EXPECT_EQ(parsed.installFolder, "C:\\Program Files\\My App\\");
    EXPECT_EQ(parsed.parentProcess, 1234u);
    EXPECT_EQ(parsed.resultPipe, 5678u);
  }
}

// One refused entry is enough for kRefused, whatever remains. Only with none refused do remaining
// files give kFilesRemain, and zero of both gives kRemoved.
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
    // The braces build the counts in the order refused, remaining; the two numbers streamed after
    // the check label the failing row.
    EXPECT_EQ(ExitCodeOfRemoval({c.refused, c.remaining}), c.code) << c.refused << " " << c.remaining;
  }
}

}  // namespace
}  // namespace qv
