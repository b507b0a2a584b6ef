// Setup scripts run by the real Script Control in the script host of the
// built Install.exe: scripts that write the four constants to a file, checked
// byte for byte, in VBScript and JScript; and scripts that never end, which
// the installer ends at their deadline.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "actions/setup_script.h"
#include "build_paths.h"
#include "platform/unique_handle_win.h"
#include "process_test_support.h"

namespace qv {
namespace {

using test::ReadAll;
using test::ScratchFolder;
using test::WriteAll;

// The host is Install.exe of the build: the test program itself has no
// script-host mode.
ScriptHost InstallerHost(unsigned long timeoutMs = kScriptTimeoutMs) {
  return ScriptHost{test::InstallerPath(), timeoutMs};
}

// Script hosts that this test program started and that still run.
int RunningScriptHosts() {
  int count = 0;
  UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  if (!snapshot || snapshot.Get() == INVALID_HANDLE_VALUE || !Process32First(snapshot.Get(), &entry)) return -1;
  do {
    if (entry.th32ParentProcessID == GetCurrentProcessId() && lstrcmpiA(entry.szExeFile, "Install.exe") == 0) ++count;
  } while (Process32Next(snapshot.Get(), &entry));
  return count;
}

class SetupScriptTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { OpenScriptControl(); }
  static void TearDownTestSuite() { CloseScriptControl(); }

  void SetUp() override {
    ASSERT_TRUE(ScriptControlAvailable()) << "the Script Control is not registered";
    out_ = scratch_.Path() + "constants.txt";
    values_.installFolder = "C:\\Program Files\\My App\\";
    values_.setupFolder = scratch_.Path();
    values_.startMenuFolder = "C:\\Users\\me\\Start Menu\\Programs\\My App\\";
    values_.guid = "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}";
  }

  std::string Expected() const {
    return values_.installFolder + "|" + values_.setupFolder + "|" + values_.startMenuFolder +
           "|" + values_.guid + "|";
  }

  // A VBScript that writes the four constants, each followed by "|".
  std::string VbWriter() const {
    return "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
           "Set f = fso.CreateTextFile(\"" + out_ + "\", True)\r\n"
           "f.Write qvProgDir & \"|\" & qvSetupDir & \"|\" & qvStartMenuDir & \"|\" & qvGUID & \"|\"\r\n"
           "f.Close";  // the last line has no line end
  }
  // The same in JScript.
  std::string JsWriter() const {
    return "var fso = new ActiveXObject(\"Scripting.FileSystemObject\");\n"
           "var f = fso.CreateTextFile(\"" + EscapeJScriptString(out_) + "\", true);\n"
           "f.Write(qvProgDir + \"|\" + qvSetupDir + \"|\" + qvStartMenuDir + \"|\" + qvGUID + \"|\");\n"
           "f.Close();";
  }

  int RunScript(const std::string& name, const std::string& text) {
    const std::string path = scratch_.Path() + name;
    EXPECT_TRUE(WriteAll(path, text));
    DeleteFileA(out_.c_str());
    return RunSetupScript(path, values_, InstallerHost(timeoutMs_));
  }

  // Files that the script run left in the scratch folder, besides `keep`.
  std::vector<std::string> LeftFiles(const std::vector<std::string>& keep) {
    std::vector<std::string> left;
    WIN32_FIND_DATAA found;
    UniqueFindHandle find(FindFirstFileA((scratch_.Path() + "*").c_str(), &found));
    if (!find) return left;
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) left.push_back(name);
    } while (FindNextFileA(find.Get(), &found));
    return left;
  }

  ScratchFolder scratch_;
  std::string out_;
  ScriptValues values_;
  unsigned long timeoutMs_ = kScriptTimeoutMs;
};

TEST_F(SetupScriptTest, VBScriptSeesTheFourConstants) {
  for (const char* name : {"setup.vbs", "SETUP.VBS", "Setup.vBs"}) {
    EXPECT_EQ(RunScript(name, VbWriter()), 1) << name;
    EXPECT_EQ(ReadAll(out_), Expected()) << name;
  }
}

TEST_F(SetupScriptTest, JScriptSeesTheFourConstantsExactly) {
  for (const char* name : {"setup.js", "SETUP.JS", "Setup.Js"}) {
    EXPECT_EQ(RunScript(name, JsWriter()), 1) << name;
    EXPECT_EQ(ReadAll(out_), Expected()) << name;
  }
}

TEST_F(SetupScriptTest, JScriptValuesKeepQuotesAndBackslashes) {
  values_.guid = "a\"b\\c\\\\";  // a GUID value of the setup author's choosing
  values_.startMenuFolder.clear();
  EXPECT_EQ(RunScript("setup.js", JsWriter()), 1);
  EXPECT_EQ(ReadAll(out_), Expected());
}

// A quote in a value would end the VBScript string early and run the rest as
// code; doubled, the constant holds the value as it is.
TEST_F(SetupScriptTest, VBScriptValuesKeepQuotes) {
  values_.guid = "a\"b\" & \"c\"\"";  // a GUID value of the setup author's choosing
  values_.installFolder = "C:\\Odd \"Name\"\\";
  EXPECT_EQ(RunScript("setup.vbs", VbWriter()), 1);
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST_F(SetupScriptTest, EmptyGuidGivesAnEmptyConstant) {
  values_.guid.clear();
  EXPECT_EQ(RunScript("setup.vbs", VbWriter()), 1);
  EXPECT_EQ(ReadAll(out_), Expected());
  EXPECT_EQ(RunScript("setup.js", JsWriter()), 1);
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST_F(SetupScriptTest, LinesEndingInCrOnlyOrLfOnlyAreSeparateStatements) {
  std::string script = VbWriter();
  for (char& c : script) {
    if (c == '\n') c = '\r';
  }
  for (size_t at = 0; (at = script.find("\r\r")) != std::string::npos;) script.erase(at, 1);
  EXPECT_EQ(RunScript("cr.vbs", script), 1);
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST_F(SetupScriptTest, UnknownLanguageIsReadButNotRun) {
  for (const char* name : {"setup.txt", "setup.vb", "setup", "setup.jse"}) {
    EXPECT_EQ(RunScript(name, VbWriter()), 0) << name;
    EXPECT_FALSE(test::Exists(out_)) << name;
  }
}

TEST_F(SetupScriptTest, MissingScriptIsSkipped) {
  EXPECT_EQ(RunSetupScript(scratch_.Path() + "missing.vbs", values_, InstallerHost()), 0);
  EXPECT_EQ(RunSetupScript(scratch_.Path(), values_, InstallerHost()), 0);  // a folder is no script
}

TEST_F(SetupScriptTest, ScriptErrorsAreNotTheInstallersConcern) {
  EXPECT_EQ(RunScript("broken.vbs", "This is not VBScript ((\r\n"), 1);
  EXPECT_EQ(RunScript("broken.js", "throw new Error('x');"), 1);
  // The control still runs the next script.
  EXPECT_EQ(RunScript("setup.vbs", VbWriter()), 1);
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST_F(SetupScriptTest, ScriptsRunWithATwentySecondTimeout) {
  EXPECT_EQ(RunScript("setup.vbs", VbWriter()), 1);
  EXPECT_EQ(ScriptControlTimeoutMs(), 20000);
}

// A script that never ends is ended at its deadline by the installer itself,
// whether or not the Script Control keeps its own timeout (Wine's does not):
// what it did before stays done, its host process is gone, and the code file
// it ran from is removed. (A short deadline keeps the test quick; the
// installation's is 20 seconds.)
TEST_F(SetupScriptTest, EndlessScriptIsEndedAtItsDeadline) {
  timeoutMs_ = 3000;
  const std::string vbLoop = VbWriter() + "\r\nDo While True\r\nLoop\r\n";
  const std::string jsLoop = JsWriter() + "\nwhile (true) {}\n";
  for (const auto& script : {std::make_pair("loop.vbs", vbLoop), std::make_pair("loop.js", jsLoop)}) {
    ASSERT_EQ(RunningScriptHosts(), 0);
    EXPECT_EQ(RunScript(script.first, script.second), 1) << script.first;
    EXPECT_EQ(ReadAll(out_), Expected()) << script.first;
    EXPECT_EQ(RunningScriptHosts(), 0) << script.first;
    EXPECT_EQ(LeftFiles({"loop.vbs", "loop.js", "constants.txt"}), std::vector<std::string>()) << script.first;
  }
  // The Script Control serves the next script as before.
  timeoutMs_ = kScriptTimeoutMs;
  EXPECT_EQ(RunScript("setup.vbs", VbWriter()), 1);
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST(SetupScriptWithoutControl, NothingIsRunWithoutTheScriptControl) {
  ASSERT_FALSE(ScriptControlAvailable());  // outside the fixture nothing is open
  EXPECT_EQ(ScriptControlTimeoutMs(), -1);
  ScratchFolder scratch;
  const std::string path = scratch.Path() + "setup.vbs";
  ASSERT_TRUE(WriteAll(path, "x = 1\r\n"));
  EXPECT_EQ(RunSetupScript(path, ScriptValues{}, InstallerHost()), 0);
}

}  // namespace
}  // namespace qv
