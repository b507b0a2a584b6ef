// Setup scripts run by the real Script Control in the script host of the
// built Install.exe: scripts that write the four constants to a file, checked
// byte for byte, in VBScript and JScript; and scripts that never end, which
// the installer ends at their deadline.
#include <windows.h>
#include <objbase.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "actions/setup_script.h"
#include "actions/setup_script_control_win.h"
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
  void SetUp() override {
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

  bool RunScript(const std::string& name, const std::string& text) {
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
    EXPECT_TRUE(RunScript(name, VbWriter())) << name;
    EXPECT_EQ(ReadAll(out_), Expected()) << name;
  }
}

TEST_F(SetupScriptTest, JScriptSeesTheFourConstantsExactly) {
  for (const char* name : {"setup.js", "SETUP.JS", "Setup.Js"}) {
    EXPECT_TRUE(RunScript(name, JsWriter())) << name;
    EXPECT_EQ(ReadAll(out_), Expected()) << name;
  }
}

TEST_F(SetupScriptTest, JScriptValuesKeepQuotesAndBackslashes) {
  values_.guid = "a\"b\\c\\\\";  // a GUID value of the setup author's choosing
  values_.startMenuFolder.clear();
  EXPECT_TRUE(RunScript("setup.js", JsWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
}

// A quote in a value would end the VBScript string early and run the rest as
// code; doubled, the constant holds the value as it is.
TEST_F(SetupScriptTest, VBScriptValuesKeepQuotes) {
  values_.guid = "a\"b\" & \"c\"\"";  // a GUID value of the setup author's choosing
  values_.installFolder = "C:\\Odd \"Name\"\\";
  EXPECT_TRUE(RunScript("setup.vbs", VbWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST_F(SetupScriptTest, EmptyGuidGivesAnEmptyConstant) {
  values_.guid.clear();
  EXPECT_TRUE(RunScript("setup.vbs", VbWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
  EXPECT_TRUE(RunScript("setup.js", JsWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST_F(SetupScriptTest, LinesEndingInCrOnlyOrLfOnlyAreSeparateStatements) {
  std::string script = VbWriter();
  for (char& c : script) {
    if (c == '\n') c = '\r';
  }
  for (size_t at = 0; (at = script.find("\r\r")) != std::string::npos;) script.erase(at, 1);
  EXPECT_TRUE(RunScript("cr.vbs", script));
  EXPECT_EQ(ReadAll(out_), Expected());
}

TEST_F(SetupScriptTest, UnknownLanguageIsReadButNotRun) {
  for (const char* name : {"setup.txt", "setup.vb", "setup", "setup.jse"}) {
    EXPECT_FALSE(RunScript(name, VbWriter())) << name;
    EXPECT_FALSE(test::Exists(out_)) << name;
  }
}

TEST_F(SetupScriptTest, MissingScriptIsSkipped) {
  EXPECT_FALSE(RunSetupScript(scratch_.Path() + "missing.vbs", values_, InstallerHost()));
  EXPECT_FALSE(RunSetupScript(scratch_.Path(), values_, InstallerHost()));  // a folder is no script
}

TEST_F(SetupScriptTest, ScriptErrorsAreNotTheInstallersConcern) {
  EXPECT_TRUE(RunScript("broken.vbs", "This is not VBScript ((\r\n"));
  EXPECT_TRUE(RunScript("broken.js", "throw new Error('x');"));
  // The control still runs the next script.
  EXPECT_TRUE(RunScript("setup.vbs", VbWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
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
    EXPECT_TRUE(RunScript(script.first, script.second)) << script.first;
    EXPECT_EQ(ReadAll(out_), Expected()) << script.first;
    EXPECT_EQ(RunningScriptHosts(), 0) << script.first;
    EXPECT_EQ(LeftFiles({"loop.vbs", "loop.js", "constants.txt"}), std::vector<std::string>()) << script.first;
  }
  // The next script runs as before.
  timeoutMs_ = kScriptTimeoutMs;
  EXPECT_TRUE(RunScript("setup.vbs", VbWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
}

// The script runs in the host alone: the calling process (the installer's
// own) never loads the Script Control's library. That the probe would see it
// is shown at the end by making a control here.
TEST_F(SetupScriptTest, TheCallingProcessMakesNoScriptControl) {
  EXPECT_TRUE(RunScript("setup.vbs", VbWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
  EXPECT_EQ(GetModuleHandleA("msscript.ocx"), nullptr);

  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    ComPtr<IScriptControl> control;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(kScriptControlClass, nullptr, CLSCTX_INPROC_SERVER, kScriptControlInterface,
                                           control.PutVoid())));
    EXPECT_NE(GetModuleHandleA("msscript.ocx"), nullptr);
  }
  CoUninitialize();
}

// The Script Control's class entry pointed, only while the value lives, at a
// library that does not exist, so that a script host started meanwhile finds
// no Script Control it can make, as on a system without one. Wine's COM reads
// the machine's class entries only (a per-user entry, which Windows would
// prefer, is passed over), so it is the machine's entry of the test's own
// prefix that is changed, and its old value is put back.
class ScriptControlMissing {
 public:
  ScriptControlMissing() {
    wchar_t clsid[40] = {};
    if (StringFromGUID2(kScriptControlClass, clsid, 40) <= 0) return;
    std::string path = "Software\\Classes\\CLSID\\";
    for (int i = 0; clsid[i] != 0; ++i) path += static_cast<char>(clsid[i]);
    path += "\\InprocServer32";
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, server_.Put()) !=
        ERROR_SUCCESS) {
      return;
    }
    DWORD size = sizeof saved_;
    if (RegQueryValueExA(server_.Get(), nullptr, nullptr, &savedType_, saved_, &size) != ERROR_SUCCESS) return;
    savedSize_ = size;
    const std::string missing = "C:\\qv-nowhere\\qv_no_script_control.dll";
    changed_ = RegSetValueExA(server_.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                              static_cast<DWORD>(missing.size() + 1)) == ERROR_SUCCESS;
  }
  ~ScriptControlMissing() {
    if (changed_) RegSetValueExA(server_.Get(), nullptr, 0, savedType_, saved_, savedSize_);
  }
  ScriptControlMissing(const ScriptControlMissing&) = delete;
  ScriptControlMissing& operator=(const ScriptControlMissing&) = delete;
  bool ok() const { return changed_; }

 private:
  UniqueRegKey server_;
  BYTE saved_[MAX_PATH * 2] = {};
  DWORD savedType_ = REG_SZ;
  DWORD savedSize_ = 0;
  bool changed_ = false;
};

// Without a Script Control the host has nothing to hand the script to: the
// script is not run and RunSetupScript says so. With the class back, the same
// script runs, so it was the missing control that stopped it.
TEST_F(SetupScriptTest, NothingIsRunWithoutTheScriptControl) {
  {
    ScriptControlMissing missing;
    ASSERT_TRUE(missing.ok());
    for (const auto& script : {std::make_pair("setup.vbs", VbWriter()), std::make_pair("setup.js", JsWriter())}) {
      EXPECT_FALSE(RunScript(script.first, script.second)) << script.first;
      EXPECT_FALSE(test::Exists(out_)) << script.first;
      EXPECT_EQ(LeftFiles({"setup.vbs", "setup.js"}), std::vector<std::string>()) << script.first;
    }
  }
  EXPECT_TRUE(RunScript("setup.vbs", VbWriter()));
  EXPECT_EQ(ReadAll(out_), Expected());
}

}  // namespace
}  // namespace qv
