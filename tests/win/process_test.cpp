// StartProgram and its family, for real: test programs started under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/process.h"
#include "process_test_support.h"

namespace qv {
namespace {

using test::ReadAll;
using test::ScratchFolder;
using test::WaitFor;

// The four lines write_probe writes: command line, working folder,
// SetupExeDir, InstallDir.
struct Probe {
  std::string commandLine, folder, setupExeDir, installDir;
};

Probe ParseProbe(const std::string& text) {
  Probe probe;
  std::string* fields[] = {&probe.commandLine, &probe.folder, &probe.setupExeDir,
                           &probe.installDir};
  size_t from = 0;
  for (std::string* field : fields) {
    const size_t end = text.find('\n', from);
    if (end == std::string::npos) break;
    *field = text.substr(from, end - from);
    from = end + 1;
  }
  return probe;
}

bool SameFolder(const std::string& a, const std::string& b) {
  return lstrcmpiA(test::WithoutBackslash(a).c_str(), test::WithoutBackslash(b).c_str()) == 0;
}

class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    probeFile_ = scratch_.Path() + "probe.txt";
    SetEnvironmentVariableA("QV_PROBE_FILE", probeFile_.c_str());
  }
  void TearDown() override { SetEnvironmentVariableA("QV_PROBE_FILE", nullptr); }

  Probe RunProbe(const std::string& program, const std::string& parameters,
                 const std::string& folder) {
    DeleteFileA(probeFile_.c_str());
    const StartedProgram run = StartProgram(program, parameters, folder, kProgramWait);
    EXPECT_TRUE(run) << program;
    EXPECT_FALSE(run.Running()) << "it waited for the end";
    return ParseProbe(ReadAll(probeFile_));
  }

  ScratchFolder scratch_;
  std::string probeFile_;
};

TEST_F(ProcessTest, CommandLinesAsBuilt) {
  // The probe sits in a folder whose name has a blank, so the quoting matters.
  const std::string folder = scratch_.Path() + "with blank\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string probe = test::PlaceProgram("write_probe", folder, "probe.exe");
  struct Case {
    std::string program, parameters, expected;
  } cases[] = {
      {probe, "", "\"" + probe + "\""},
      {probe, "/a \"b c\" d", "\"" + probe + "\" /a \"b c\" d"},
      {"\"" + probe + "\"", "", "\"" + probe + "\""},
      {"\"" + probe + "\" /inside", "", "\"" + probe + "\" /inside"},
      {"\"" + probe + "\" /inside", "/after", "\"" + probe + "\" /inside /after"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunProbe(c.program, c.parameters, folder).commandLine, c.expected) << c.program;
  }
}

TEST_F(ProcessTest, WorkingFolderGivenOrTheInstallersCurrentFolder) {
  const std::string probe = test::PlaceProgram("write_probe", scratch_.Path(), "probe.exe");
  const std::string other = scratch_.Path() + "work\\";
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  EXPECT_TRUE(SameFolder(RunProbe(probe, "", other).folder, other));

  char current[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_TRUE(SameFolder(RunProbe(probe, "", "").folder, current));
}

TEST_F(ProcessTest, ProgramsInheritTheInstallersVariables) {
  const std::string probe = test::PlaceProgram("write_probe", scratch_.Path(), "probe.exe");
  SetEnvironmentVariableA("SetupExeDir", "C:\\Downloads\\");
  SetEnvironmentVariableA("InstallDir", "C:\\Program Files\\My App\\");
  const Probe seen = RunProbe(probe, "", scratch_.Path());
  SetEnvironmentVariableA("SetupExeDir", nullptr);
  SetEnvironmentVariableA("InstallDir", nullptr);
  EXPECT_EQ(seen.setupExeDir, "C:\\Downloads\\");
  EXPECT_EQ(seen.installDir, "C:\\Program Files\\My App\\");
}

TEST_F(ProcessTest, HiddenProgramsStartToo) {
  const std::string probe = test::PlaceProgram("write_probe", scratch_.Path(), "probe.exe");
  DeleteFileA(probeFile_.c_str());
  ASSERT_TRUE(StartProgram(probe, "hidden", scratch_.Path(), kProgramWait | kProgramHide));
  EXPECT_EQ(ParseProbe(ReadAll(probeFile_)).commandLine, "\"" + probe + "\" hidden");
}

TEST_F(ProcessTest, WaitGivesTheExitCodeOfTheEndedProgram) {
  const StartedProgram run = StartProgram(test::TestProgram("exit_with_code"), "7 300", "", kProgramWait);
  ASSERT_TRUE(run);
  EXPECT_FALSE(run.Running());  // it waited for the end
  EXPECT_EQ(run.ExitCode(), 7u);
  EXPECT_GT(run.ProcessId(), 0);
}

TEST_F(ProcessTest, StartedProgramReports259WhileItRuns) {
  const StartedProgram run = StartProgram(test::TestProgram("exit_with_code"), "3 1500", "", 0);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.Running());
  EXPECT_EQ(run.ExitCode(), kStillRunningExitCode);
  EXPECT_TRUE(WaitFor([&] { return !run.Running(); }));
  EXPECT_EQ(run.ExitCode(), 3u);
}

TEST_F(ProcessTest, StartAndForgetLetsTheProgramRunOn) {
  const std::string probe = test::PlaceProgram("write_probe", scratch_.Path(), "probe.exe");
  DeleteFileA(probeFile_.c_str());
  EXPECT_TRUE(StartProgram(probe, "", scratch_.Path(), 0));  // the value ends here, the program does not
  EXPECT_TRUE(WaitFor([&] { return !ReadAll(probeFile_).empty(); }));
}

TEST_F(ProcessTest, StopEndsItWithAllBitsSet) {
  StartedProgram run = StartProgram(test::TestProgram("run_until_stopped"), "", "", 0);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.Running());
  run.Stop();
  ASSERT_TRUE(WaitFor([&] { return !run.Running(); }));
  EXPECT_EQ(run.ExitCode(), 0xFFFFFFFFu);
  EXPECT_TRUE(run);  // stopped, still known
}

// The values that hold no program: the default one, one that was moved from
// and one that was released by assigning an empty value. Every question to
// them is a harmless no-op, and letting a program go does not stop it.
TEST_F(ProcessTest, EmptyOrMovedFromValuesAreHarmless) {
  const std::string name = "QvLetGo.exe";
  const std::string copy = test::PlaceProgram("run_until_stopped", scratch_.Path(), name);
  StartedProgram run = StartProgram(copy, "", "", 0);
  ASSERT_TRUE(run);
  const DWORD processId = static_cast<DWORD>(run.ProcessId());
  ASSERT_GT(processId, 0u);

  StartedProgram kept = std::move(run);  // the program goes with the handle
  EXPECT_TRUE(kept);
  EXPECT_TRUE(kept.Running());
  EXPECT_EQ(kept.ProcessId(), static_cast<int32_t>(processId));
  StartedProgram released = StartProgram(test::TestProgram("exit_with_code"), "0", "", kProgramWait);
  ASSERT_TRUE(released);
  released = StartedProgram();

  StartedProgram none;
  StartedProgram* empties[] = {&run, &released, &none};
  for (StartedProgram* empty : empties) {
    EXPECT_FALSE(*empty);
    EXPECT_FALSE(empty->Running());
    EXPECT_EQ(empty->ExitCode(), 0u);
    EXPECT_EQ(empty->ProcessId(), 0);
    empty->Stop();              // no effect
    *empty = StartedProgram();  // no effect, twice over
  }
  // Moving a program onto another lets the other one's program go, unstopped.
  kept = StartedProgram();
  EXPECT_TRUE(ProcessRunning(name));

  UniqueKernelHandle letGo(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
  ASSERT_TRUE(letGo);
  TerminateProcess(letGo.Get(), 0);
  WaitForSingleObject(letGo.Get(), 5000);
}

TEST_F(ProcessTest, ProgramThatCannotBeStartedGivesNothing) {
  const StartedProgram run = StartProgram(scratch_.Path() + "no such program.exe", "", "", kProgramWait);
  EXPECT_FALSE(run);
  EXPECT_FALSE(run.Running());
  EXPECT_EQ(run.ProcessId(), 0);
}

// A file type whose "open" verb runs write_probe on the document, removed
// again at the end of the test. It goes into the merged classes root, since
// Wine does not read the current user's own classes.
class DocumentType {
 public:
  DocumentType() {
    const std::string command = "\"" + test::TestProgram("write_probe") + "\" \"%1\"";
    SetValue(".qvdoc", "QvTestDocument");
    SetValue("QvTestDocument\\shell\\open\\command", command);
  }
  ~DocumentType() {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".qvdoc");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "QvTestDocument");
  }

 private:
  static void SetValue(const char* key, const std::string& value) {
    UniqueRegKey opened;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              opened.Put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(opened.Get(), nullptr, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
  }
};

TEST_F(ProcessTest, DocumentsOpenThroughTheShell) {
  // A document is no program: CreateProcessA refuses it and the shell opens it
  // with the program associated with its type, here write_probe.
  DocumentType type;
  const std::string folder = scratch_.Path() + "docs\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string document = folder + "read me.qvdoc";
  ASSERT_TRUE(test::WriteAll(document, "hello\r\n"));
  DeleteFileA(probeFile_.c_str());
  const StartedProgram run = StartProgram(document, "", "", kProgramWait);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.ProcessId(), -1);  // the shell way gives no process id
  EXPECT_FALSE(run.Running());     // it was waited for
  EXPECT_EQ(run.ExitCode(), 0u);
  const Probe seen = ParseProbe(ReadAll(probeFile_));
  EXPECT_NE(seen.commandLine.find(document), std::string::npos) << seen.commandLine;
  // Without a working folder the shell starts in the document's folder.
  EXPECT_TRUE(SameFolder(seen.folder, folder)) << seen.folder;
}

TEST_F(ProcessTest, ProcessRunningComparesUpperCasedFileNames) {
  const std::string name = "QvProbe Runner.exe";
  const std::string copy = test::PlaceProgram("run_until_stopped", scratch_.Path(), name);
  EXPECT_FALSE(ProcessRunning(name));
  StartedProgram run = StartProgram(copy, "", "", 0);
  ASSERT_TRUE(run);
  EXPECT_TRUE(ProcessRunning("QVPROBE RUNNER.EXE"));
  EXPECT_TRUE(ProcessRunning("qvprobe runner.exe"));
  EXPECT_TRUE(ProcessRunning(name));
  EXPECT_FALSE(ProcessRunning(copy));  // a name with a folder part never matches
  EXPECT_FALSE(ProcessRunning("qvprobe runner"));
  EXPECT_FALSE(ProcessRunning(""));
  run.Stop();
  EXPECT_TRUE(WaitFor([&] { return !run.Running(); }));
  EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(name); }));
}

}  // namespace
}  // namespace qv
