// StartProgram and its family, for real: test programs started under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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
    const StartResult run = StartProgram(program, parameters, folder, kProgramWait);
    EXPECT_TRUE(run.started) << program;
    EXPECT_FALSE(run.record) << "no record without the keep flag";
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
  ASSERT_TRUE(StartProgram(probe, "hidden", scratch_.Path(), kProgramWait | kProgramHide).started);
  EXPECT_EQ(ParseProbe(ReadAll(probeFile_)).commandLine, "\"" + probe + "\" hidden");
}

TEST_F(ProcessTest, WaitAndKeepGivesTheExitCodeOfTheEndedProgram) {
  const StartResult run =
      StartProgram(test::TestProgram("exit_with_code"), "7 300", "", kProgramWait | kProgramKeep);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.record);
  EXPECT_TRUE(IsValidProgram(run.record));
  EXPECT_FALSE(ProgramRunning(run.record));  // it waited for the end
  EXPECT_EQ(ProgramExitCode(run.record), 7u);
  EXPECT_GT(ProgramProcessId(run.record), 0);
  CloseProgram(run.record);
  EXPECT_FALSE(IsValidProgram(run.record));
}

TEST_F(ProcessTest, KeptProgramReports259WhileItRuns) {
  const StartResult run =
      StartProgram(test::TestProgram("exit_with_code"), "3 1500", "", kProgramKeep);
  ASSERT_TRUE(run.record);
  EXPECT_TRUE(ProgramRunning(run.record));
  EXPECT_EQ(ProgramExitCode(run.record), kStillRunningExitCode);
  EXPECT_TRUE(WaitFor([&] { return !ProgramRunning(run.record); }));
  EXPECT_EQ(ProgramExitCode(run.record), 3u);
  CloseProgram(run.record);
}

TEST_F(ProcessTest, StartAndForgetGivesNoRecord) {
  const std::string probe = test::PlaceProgram("write_probe", scratch_.Path(), "probe.exe");
  DeleteFileA(probeFile_.c_str());
  const StartResult run = StartProgram(probe, "", scratch_.Path(), 0);
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.record);
  EXPECT_TRUE(WaitFor([&] { return !ReadAll(probeFile_).empty(); }));
}

TEST_F(ProcessTest, StopProgramEndsItWithAllBitsSet) {
  const StartResult run = StartProgram(test::TestProgram("run_until_stopped"), "", "", kProgramKeep);
  ASSERT_TRUE(run.record);
  EXPECT_TRUE(ProgramRunning(run.record));
  StopProgram(run.record);
  ASSERT_TRUE(WaitFor([&] { return !ProgramRunning(run.record); }));
  EXPECT_EQ(ProgramExitCode(run.record), 0xFFFFFFFFu);
  CloseProgram(run.record);
}

TEST_F(ProcessTest, ClosedOrUnknownRecordsAreRejectedSafely) {
  const std::string name = "QvLetGo.exe";
  const std::string copy = test::PlaceProgram("run_until_stopped", scratch_.Path(), name);
  const StartResult run = StartProgram(copy, "", "", kProgramKeep);
  ASSERT_TRUE(run.record);
  const ProcessRecord record = run.record;
  const DWORD processId = static_cast<DWORD>(ProgramProcessId(record));
  CloseProgram(record);
  const ProcessRecord unknown{0x7FFFFFF0u};
  for (ProcessRecord gone : {record, unknown, ProcessRecord{}}) {
    EXPECT_FALSE(IsValidProgram(gone));
    EXPECT_FALSE(ProgramRunning(gone));
    EXPECT_EQ(ProgramExitCode(gone), 0u);
    EXPECT_EQ(ProgramProcessId(gone), 0);
    StopProgram(gone);   // no effect
    CloseProgram(gone);  // no effect, twice over
  }
  // Closing the record let go of the program but did not stop it.
  EXPECT_TRUE(ProcessRunning(name));
  // A new record never takes the number of a closed one.
  const StartResult next =
      StartProgram(test::TestProgram("exit_with_code"), "0", "", kProgramWait | kProgramKeep);
  ASSERT_TRUE(next.record);
  EXPECT_NE(next.record, record);
  CloseProgram(next.record);

  UniqueKernelHandle letGo(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
  ASSERT_TRUE(letGo);
  TerminateProcess(letGo.Get(), 0);
  WaitForSingleObject(letGo.Get(), 5000);
}

TEST_F(ProcessTest, ProgramThatCannotBeStartedGivesNothing) {
  const StartResult run = StartProgram(scratch_.Path() + "no such program.exe", "", "",
                                       kProgramWait | kProgramKeep);
  EXPECT_FALSE(run.started);
  EXPECT_FALSE(run.record);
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
  const StartResult run = StartProgram(document, "", "", kProgramWait | kProgramKeep);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.record);
  EXPECT_EQ(ProgramProcessId(run.record), -1);  // the shell way gives no process id
  EXPECT_FALSE(ProgramRunning(run.record));     // it was waited for
  EXPECT_EQ(ProgramExitCode(run.record), 0u);
  CloseProgram(run.record);
  const Probe seen = ParseProbe(ReadAll(probeFile_));
  EXPECT_NE(seen.commandLine.find(document), std::string::npos) << seen.commandLine;
  // Without a working folder the shell starts in the document's folder.
  EXPECT_TRUE(SameFolder(seen.folder, folder)) << seen.folder;
}

TEST_F(ProcessTest, ProcessRunningComparesUpperCasedFileNames) {
  const std::string name = "QvProbe Runner.exe";
  const std::string copy = test::PlaceProgram("run_until_stopped", scratch_.Path(), name);
  EXPECT_FALSE(ProcessRunning(name));
  const StartResult run = StartProgram(copy, "", "", kProgramKeep);
  ASSERT_TRUE(run.record);
  EXPECT_TRUE(ProcessRunning("QVPROBE RUNNER.EXE"));
  EXPECT_TRUE(ProcessRunning("qvprobe runner.exe"));
  EXPECT_TRUE(ProcessRunning(name));
  EXPECT_FALSE(ProcessRunning(copy));  // a name with a folder part never matches
  EXPECT_FALSE(ProcessRunning("qvprobe runner"));
  EXPECT_FALSE(ProcessRunning(""));
  StopProgram(run.record);
  EXPECT_TRUE(WaitFor([&] { return !ProgramRunning(run.record); }));
  CloseProgram(run.record);
  EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(name); }));
}

}  // namespace
}  // namespace qv
