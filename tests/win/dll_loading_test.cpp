// Safe library loading: libraries come from the system folder only, and a
// DLL planted beside Install.exe is never loaded.
#include "platform/dll_loading_win.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "build_paths.h"
#include "platform/file.h"
#include "platform/system_win.h"

namespace qv {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string SystemFolder() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder, length) + "\\";
}

TEST(DllLoading, LibrariesComeFromTheSystemFolder) {
  UniqueModule version = LoadSystemLibrary("version.dll");
  ASSERT_TRUE(version);
  EXPECT_EQ(Lower(ModuleFileName(version.Get())), Lower(SystemFolder() + "version.dll"));
  EXPECT_NE(GetProcAddress(version.Get(), "GetFileVersionInfoSizeA"), nullptr);
  EXPECT_FALSE(LoadSystemLibrary("no_such_library_qv.dll"));
}

TEST(DllLoading, NamesWithAPathAreRefused) {
  const std::string elsewhere = test::TestProgramsFolder() + "planted_marker.dll";
  ASSERT_TRUE(FileExists(elsewhere)) << elsewhere;
  EXPECT_FALSE(LoadSystemLibrary(elsewhere.c_str()));
  EXPECT_FALSE(LoadSystemLibrary("..\\planted_marker.dll"));
  EXPECT_FALSE(LoadSystemLibrary("sub/planted_marker.dll"));
  EXPECT_FALSE(LoadSystemLibrary(""));
  EXPECT_FALSE(LoadSystemLibrary(nullptr));
}

TEST(DllLoading, PreloadedLibrariesComeFromTheSystemFolder) {
  std::vector<UniqueModule> modules = PreloadSystemLibraries();
  ASSERT_FALSE(modules.empty());
  for (const UniqueModule& module : modules) {
    const std::string path = Lower(ModuleFileName(module.Get()));
    EXPECT_EQ(path.rfind(Lower(SystemFolder()), 0), 0u) << path;
  }
}

// Runs `commandLine` in `folder` and waits for it to end. A program that
// waits for the user instead (a message box, a window) has done its start-up
// and is ended; so is one that still runs after a minute.
DWORD RunIn(const std::string& folder, std::string commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process)) {
    ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
    return ~0u;
  }
  UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
  DWORD waited = 0;
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    waited += 100;
    if (WaitForInputIdle(process.hProcess, 0) == 0 || waited >= 60000) break;
  }
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 259);
    WaitForSingleObject(process.hProcess, 10000);
    return STILL_ACTIVE;
  }
  DWORD exitCode = ~0u;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return exitCode;
}

class PlantedDll : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempFolderLongForm() + "qv_planted_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "temp").c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& file : created_) DeleteFileA(file.c_str());
    for (const char* name : PlantedNames()) DeleteFileA((folder_ + name + ".loaded").c_str());
    RemoveSetupFolders(folder_ + "temp\\");
    RemoveDirectoryA((folder_ + "temp").c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  static std::vector<const char*> PlantedNames() {
    std::vector<const char*> names = PreloadedLibraryNames();
    for (const char* more : {"setupapi.dll", "riched20.dll", "msimg32.dll", "winmm.dll", "dbghelp.dll"}) {
      names.push_back(more);
    }
    return names;
  }

  void Copy(const std::string& from, const std::string& name) {
    ASSERT_TRUE(CopyFileA(from.c_str(), (folder_ + name).c_str(), FALSE)) << from << " -> " << name;
    created_.push_back(folder_ + name);
  }

  bool Marked(const char* name) const { return FileExists(folder_ + name + ".loaded"); }

  static void RemoveSetupFolders(const std::string& temp) {
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA((temp + "*").c_str(), &entry));
    if (!find) return;
    do {
      if (entry.cFileName[0] != '.') RemoveDirectoryA((temp + entry.cFileName).c_str());
    } while (FindNextFileA(find.Get(), &entry));
  }

  std::string folder_;
  std::vector<std::string> created_;
};

TEST_F(PlantedDll, InstallExeLoadsNoLibraryPlantedBesideIt) {
  const std::string marker = test::TestProgramsFolder() + "planted_marker.dll";
  Copy(test::InstallerPath(), "Install.exe");
  Copy(test::TestProgramsFolder() + "load_by_name.exe", "load_by_name.exe");
  for (const char* name : PlantedNames()) Copy(marker, name);

  // Which of the planted libraries would the loader take from the program's
  // folder for a by-name load? Those are what the test can show.
  std::vector<const char*> takenByName;
  for (const char* name : PlantedNames()) {
    RunIn(folder_, "\"" + folder_ + "load_by_name.exe\" " + name);
    if (Marked(name)) takenByName.push_back(name);
    DeleteFileA((folder_ + name + ".loaded").c_str());
  }
  ASSERT_FALSE(takenByName.empty()) << "the loader took no planted library, so the test would show nothing";

  // The same by-name loads after the installer's first call take none of them.
  // (The restriction is tried in a process of its own, so that this test
  // program keeps its search order; Wine, like every system since the 2011
  // loader update, has SetDefaultDllDirectories, so exit code 3 is a failure.)
  Copy(test::TestProgramsFolder() + "load_after_restriction.exe", "load_after_restriction.exe");
  for (const char* name : takenByName) {
    const DWORD exitCode = RunIn(folder_, "\"" + folder_ + "load_after_restriction.exe\" " + name);
    EXPECT_NE(exitCode, 3u) << "the search could not be restricted";
    EXPECT_FALSE(Marked(name)) << "a by-name load took the planted " << name << " despite the restriction";
  }

  // The installer, started from that folder, with its setup folder made there too.
  const std::string temp = folder_ + "temp\\";
  char oldTmp[MAX_PATH] = "", oldTemp[MAX_PATH] = "";
  GetEnvironmentVariableA("TMP", oldTmp, MAX_PATH);
  GetEnvironmentVariableA("TEMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableA("TMP", temp.c_str());
  SetEnvironmentVariableA("TEMP", temp.c_str());
  const DWORD exitCode = RunIn(folder_, "\"" + folder_ + "Install.exe\"");
  SetEnvironmentVariableA("TMP", oldTmp);
  SetEnvironmentVariableA("TEMP", oldTemp);
  if (exitCode != STILL_ACTIVE) {
    EXPECT_EQ(exitCode, 0u);
  }
  for (const char* name : PlantedNames()) EXPECT_FALSE(Marked(name)) << "Install.exe loaded the planted " << name;
  std::string shown;
  for (const char* name : takenByName) shown += std::string(name) + " ";
  std::printf("planted libraries a by-name load takes: %s\n", shown.c_str());
}

}  // namespace
}  // namespace qv
