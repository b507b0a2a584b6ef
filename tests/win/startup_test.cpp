// The start-up's steps on the real Windows API (under Wine in the test run).
#include "driver/startup_win.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

#include "build_paths.h"
#include "platform/dll_loading_win.h"
#include "platform/file.h"
#include "platform/guid_win.h"
#include "platform/setup_folder_win.h"
#include "platform/system_win.h"

namespace qv {
namespace {

// The file is read in binary so "\r\n" reaches the comparisons unchanged. A file that does not
// exist gives an empty string.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Paths are compared without regard to case. Each char goes through unsigned char before tolower,
// so bytes above 0x7F are valid arguments.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Restores an environment variable when the test ends.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // 32767 characters is the largest environment value Windows allows, so any existing value
    // fits.
    char old[32767];
    const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
    // A length of 0 (unset or empty) or one at least the buffer's size counts as no old value, and
    // the destructor then deletes the variable.
    had_ = length > 0 && length < sizeof old;
    if (had_) old_.assign(old, length);
    SetEnvironmentVariableA(name, value.c_str());
  }
  // Passing nullptr to SetEnvironmentVariableA removes the variable instead of setting it empty.
  ~ScopedEnvironment() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(NewGuidString, HasTheRegistryFormAndIsNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string guid = NewGuidString();
    // 38 characters are 32 hex digits, four dashes and two braces, as in {8-4-4-4-12}. The dashes
    // therefore fall at 9, 14, 19 and 24.
    ASSERT_EQ(guid.size(), 38u) << guid;
    for (size_t k = 0; k < guid.size(); ++k) {
      const char c = guid[k];
      if (k == 0) {
        EXPECT_EQ(c, '{');
      } else if (k == 37) {
        EXPECT_EQ(c, '}');
      } else if (k == 9 || k == 14 || k == 19 || k == 24) {
        EXPECT_EQ(c, '-') << guid;
      } else {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << guid << " at " << k;
      }
    }
    seen.insert(guid);
  }
  // All 20 strings must differ, so no GUID is repeated within a run.
  EXPECT_EQ(seen.size(), 20u);
}

TEST(TempFolder, IsTheLongFormWithATrailingBackslash) {
  const std::string temp = TempFolderLongForm();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(FolderExists(temp));

  // Point TMP at the short form of a folder with a long name: the long form
  // comes back.
  const std::string longFolder = temp + "Quorvel long folder name " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr));
  char shortForm[MAX_PATH];
  const DWORD shortLength = GetShortPathNameA(longFolder.c_str(), shortForm, MAX_PATH);
  ASSERT_GT(shortLength, 0u);
  ASSERT_LT(shortLength, static_cast<DWORD>(MAX_PATH));
  // If the file system made no short name, the check below would prove nothing.
  EXPECT_NE(std::string(shortForm), longFolder) << "the system made no short name";
  {
    ScopedEnvironment tmp("TMP", std::string(shortForm) + "\\");
    // TMP now holds the short form. TempFolderLongForm must expand it to the long folder with a
    // trailing backslash, and case may differ.
    EXPECT_TRUE(SameTextIgnoringCase(TempFolderLongForm(), longFolder + "\\")) << TempFolderLongForm();
  }
  RemoveDirectoryA(longFolder.c_str());
}

TEST(SetupFolder, LiesDirectlyUnderTheTempFolderAndDiffersPerRun) {
  const std::string temp = TempFolderLongForm();
  const std::string first = BuildSetupFolderPath(temp, NewGuidString());
  const std::string second = BuildSetupFolderPath(temp, NewGuidString());
  EXPECT_NE(first, second);
  // 39 is the 38 GUID characters plus the trailing backslash, placed directly after the temp
  // folder.
  ASSERT_EQ(first.size(), temp.size() + 39);
  EXPECT_EQ(first.substr(0, temp.size()), temp);
  EXPECT_EQ(first[temp.size()], '{');
  EXPECT_EQ(first.substr(first.size() - 2), "}\\");
  // An empty GUID or an empty temp folder gives an empty path instead of a folder of the wrong
  // form.
  EXPECT_EQ(BuildSetupFolderPath(temp, ""), "");
  EXPECT_EQ(BuildSetupFolderPath("", "{X}"), "");
}

TEST(RunPaths, SetSetupExeDirWithATrailingBackslash) {
  // The fixture-less test sets SetupExeDir through ScopedEnvironment so its old value comes back
  // afterwards.
  ScopedEnvironment keep("SetupExeDir", "");
  RunRecord record;
  record.rebootFlag = 1;
  // The installer folder is the exe's folder with its backslash, setup.ini lies in the setup
  // folder, rebootFlag is reset to 0 and SetupExeDir is set to the installer folder.
  NoteRunPaths(record, "C:\\Users\\Me\\Downloads\\Install.exe", "C:\\Temp\\{GUID}\\");
  EXPECT_EQ(record.installerFolder, "C:\\Users\\Me\\Downloads\\");
  EXPECT_EQ(record.setupIniPath, "C:\\Temp\\{GUID}\\setup.ini");
  EXPECT_EQ(record.rebootFlag, 0);
  EXPECT_EQ(EnvironmentText("SetupExeDir"), "C:\\Users\\Me\\Downloads\\");

  NoteRunPaths(record, "C:\\App\\Install.exe", "");
  // With an empty setup folder, setupIniPath is empty rather than a bare "setup.ini".
  EXPECT_EQ(record.setupIniPath, "");  // no setup folder: no setup.ini in the current folder
}

// A program started by a relative path reports the SetupExeDir that the
// start-up's step gives it: its own folder, full, with the trailing "\".
TEST(RunPaths, SetupExeDirIsFullAfterAStartByRelativePath) {
  const std::string build = test::BuildFolder();
  ASSERT_FALSE(build.empty()) << "QV_BUILD_DIR is not set";
  const std::string report = TempFolderLongForm() + "qv_setupexedir_" + std::to_string(GetCurrentProcessId()) + ".txt";
  DeleteFileA(report.c_str());
  // A relative program path is resolved against the starting process's
  // current folder, so the test moves there for the start.
  char oldFolder[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, oldFolder), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(build.c_str()));
  std::string commandLine = "testprograms\\report_setup_exe_dir.exe \"" + report + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // With no application name, CreateProcessA may write into the command line, so it gets the
  // string's writable buffer from data().
  const BOOL started =
      CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  // The error is taken before SetCurrentDirectoryA can overwrite it.
  const DWORD startError = GetLastError();
  // The old folder is restored before any assertion, so a failed start does not leave the test in
  // the build folder.
  SetCurrentDirectoryA(oldFolder);
  ASSERT_TRUE(started) << startError;
  UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
  // The wait is bounded at 60 seconds so a hung program fails the test instead of stopping the
  // run.
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  const std::string reported = ReadWholeFile(report);
  // The program wrote its SetupExeDir to the report file, and it must equal the test-programs
  // folder apart from case.
  EXPECT_TRUE(SameTextIgnoringCase(reported, test::TestProgramsFolder())) << reported;
  DeleteFileA(report.c_str());
}

TEST(CommandLineStep, StartsFromTheDefaults) {
  RunRecord record;
  record.silent = 1;
  record.presetInstallDir = "old";
  record.runMode = 5;
  record.administratorLogin = 1;
  // ReadCommandLine first resets the record to its defaults: silent 0, empty preset install
  // folder, runMode 1, administratorLogin 0. Then "/S:Apps" sets only the preset start-menu name.
  ReadCommandLine(record, "\"C:\\x\\Install.exe\" /S:Apps");
  EXPECT_EQ(record.silent, 0);
  EXPECT_EQ(record.presetInstallDir, "");
  EXPECT_EQ(record.presetStartMenuName, "Apps");
  EXPECT_EQ(record.runMode, 1);
  EXPECT_EQ(record.administratorLogin, 0);
}

// Image 1 comes from the icon resource of Install.exe.
TEST(HeaderImage, IsThe32PixelIconOfTheProgram) {
  // As a data file the installer's resources can be read without running its code.
  UniqueModule installer(LoadLibraryExA(test::InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(installer) << test::InstallerPath();
  UniqueIcon icon = LoadHeaderImage(installer.Get());
  ASSERT_TRUE(icon);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon.Get(), &info));
  // GetIconInfo hands over two new bitmaps, which the wrappers free.
  UniqueBitmap color(info.hbmColor), mask(info.hbmMask);
  BITMAP bitmap = {};
  ASSERT_TRUE(GetObjectA(color.Get(), sizeof bitmap, &bitmap));
  EXPECT_EQ(bitmap.bmWidth, 32);
  EXPECT_EQ(bitmap.bmHeight, 32);
  // The resource also holds the 16 x 16 image.
  UniqueIcon small(static_cast<HICON>(LoadImageA(installer.Get(), MAKEINTRESOURCEA(1), IMAGE_ICON, 16, 16, 0)));
  ASSERT_TRUE(small);
  ICONINFO smallInfo = {};
  ASSERT_TRUE(GetIconInfo(small.Get(), &smallInfo));
  UniqueBitmap smallColor(smallInfo.hbmColor), smallMask(smallInfo.hbmMask);
  ASSERT_TRUE(GetObjectA(smallColor.Get(), sizeof bitmap, &bitmap));
  EXPECT_EQ(bitmap.bmWidth, 16);
  // The test program's own module has no such icon, so the result is null.
  EXPECT_EQ(LoadHeaderImage(GetModuleHandleA(nullptr)).Get(), nullptr);  // the test program has no such icon
}

TEST(InstallerEnd, ItsDestructorWritesBackTheOpenPreferenceFile) {
  const std::string path = TempFolderLongForm() + "qv_end_routines.ini";
  DeleteFileA(path.c_str());
  {
    Installer installer;
    // The preference file is opened and written in memory first, and the ini text exists only
    // after the Installer is destroyed.
    installer.preferences.OpenIniFile(path);
    installer.preferences.SelectIniGroup("Settings");
    installer.preferences.WriteIniInteger("LoginAdmin", 1);
    // Preloading must return at least one system library for the destructor to handle.
    installer.libraries = PreloadSystemLibraries();
    EXPECT_FALSE(installer.libraries.empty());
    UniqueModule exe(LoadLibraryExA(test::InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    installer.headerImage = LoadHeaderImage(exe.Get());
    EXPECT_TRUE(installer.headerImage);
    installer.ui = std::make_unique<Win32WindowServices>(GetModuleHandleA(nullptr));
    EXPECT_EQ(ReadWholeFile(path), "");  // not yet: the file is written when the run ends
  }
  // The destructor writes the group and the key in the form "name = value", with "\r\n" line ends.
  EXPECT_EQ(ReadWholeFile(path), "[Settings]\r\nLoginAdmin = 1\r\n");
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace qv
