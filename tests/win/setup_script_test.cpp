// Setup scripts run by the real Script Control: scripts that write the four
// constants to a file, checked byte for byte, in VBScript and JScript.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "actions/setup_script.h"
#include "process_test_support.h"

namespace qv {
namespace {

using test::ReadAll;
using test::ScratchFolder;
using test::WriteAll;

// Wine's Script Control keeps the timeout but never interrupts a script.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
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
    return RunSetupScript(path, values_);
  }

  ScratchFolder scratch_;
  std::string out_;
  ScriptValues values_;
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
  EXPECT_EQ(RunSetupScript(scratch_.Path() + "missing.vbs", values_), 0);
  EXPECT_EQ(RunSetupScript(scratch_.Path(), values_), 0);  // a folder is no script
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

TEST_F(SetupScriptTest, EndlessScriptEndsByTheTimeout) {
  if (RunningUnderWine()) GTEST_SKIP() << "Wine's Script Control does not enforce its timeout";
  EXPECT_EQ(RunScript("loop.vbs", "Do While True\r\nLoop\r\n"), 1);
}

TEST(SetupScriptWithoutControl, NothingIsRunWithoutTheScriptControl) {
  ASSERT_FALSE(ScriptControlAvailable());  // outside the fixture nothing is open
  EXPECT_EQ(ScriptControlTimeoutMs(), -1);
  ScratchFolder scratch;
  const std::string path = scratch.Path() + "setup.vbs";
  ASSERT_TRUE(WriteAll(path, "x = 1\r\n"));
  EXPECT_EQ(RunSetupScript(path, ScriptValues{}), 0);
}

}  // namespace
}  // namespace qv
