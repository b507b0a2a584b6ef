/*
 * Checks the script text helpers: ScriptLanguageOf picks VBScript or JScript from a file's
 * extension, and ScriptValuesOf takes four values of a run record. ScriptConstantLines turns those
 * values into constant lines quoted for that language, and AppendScriptLines adds script text
 * after them with every line ending in CR LF. ScriptHostCommandLine and ParseScriptHostCommandLine
 * form and read back the command line that names the language and code file.
 */
#include "actions/setup_script.h"

#include <gtest/gtest.h>

#include <string>

#include "setup/run_record.h"

namespace qv {
namespace {

struct LanguageCase {
  const char* path;
  ScriptLanguage language;
};

TEST(SetupScriptText, LanguageByExtensionInAnyCase) {
  // Only the last extension of the file name counts, in any case, and only vbs and js are known.
  // jse, a bare dot, no dot, or a dot in a folder name give Unknown.
  const LanguageCase cases[] = {
      {"C:\\s\\setup.vbs", ScriptLanguage::VBScript},
      {"C:\\s\\SETUP.VBS", ScriptLanguage::VBScript},
      {"C:\\s\\setup.Vbs", ScriptLanguage::VBScript},
      {"C:\\s\\setup.js", ScriptLanguage::JScript},
      {"C:\\s\\setup.JS", ScriptLanguage::JScript},
      {"C:\\s\\setup.old.js", ScriptLanguage::JScript},
      {"C:\\s\\setup.jse", ScriptLanguage::Unknown},
      {"C:\\s\\setup.vb", ScriptLanguage::Unknown},
      {"C:\\s\\setup", ScriptLanguage::Unknown},
      {"C:\\s.vbs\\setup", ScriptLanguage::Unknown},  // the dot of a folder does not count
      {"C:\\s\\setup.", ScriptLanguage::Unknown},
      {"", ScriptLanguage::Unknown},
  };
  for (const LanguageCase& c : cases) EXPECT_EQ(ScriptLanguageOf(c.path), c.language) << c.path;
}

// In the order program folder, setup folder, start menu folder, GUID, as the constant lines show.
const ScriptValues kValues = {"C:\\Program Files\\My App\\", "C:\\Temp\\{AB}\\",
                              "C:\\Start\\My App\\", "{11111111-2222-3333-4444-555555555555}"};

TEST(SetupScriptText, VBScriptConstantsHoldTheValuesUnchanged) {
  EXPECT_EQ(ScriptConstantLines(ScriptLanguage::VBScript, kValues),
            "Const qvProgDir = \"C:\\Program Files\\My App\\\"\r\n"
            "Const qvSetupDir = \"C:\\Temp\\{AB}\\\"\r\n"
            "Const qvStartMenuDir = \"C:\\Start\\My App\\\"\r\n"
            "Const qvGUID = \"{11111111-2222-3333-4444-555555555555}\"\r\n");
}

// Each constant comes from its own value of the run, none from another.
TEST(SetupScriptText, ValuesOfARunTakeItsFoldersAndGuid) {
  RunRecord record;
  record.installFolder = "C:\\Program Files\\My App\\";
  record.setupFolder = "C:\\Temp\\{AB}\\";
  record.startMenuFolder = "C:\\Start\\My App\\";
  record.config.guid = "{11111111-2222-3333-4444-555555555555}";
  // installerFolder is set but must not appear: the result equals the lines from kValues, which
  // lack it.
  record.installerFolder = "C:\\Downloads\\";
  EXPECT_EQ(ScriptConstantLines(ScriptLanguage::VBScript, ScriptValuesOf(record)),
            ScriptConstantLines(ScriptLanguage::VBScript, kValues));
}

// A double quote inside a VBScript string is written twice; backslashes are
// ordinary characters there. Without the doubling a quote would end the string
// early and the rest of the value would run as code.
TEST(SetupScriptText, VBScriptConstantsDoubleTheirDoubleQuotes) {
  // Each quote is doubled and the value wrapped in one more pair, so a lone quote becomes four
  // quotes in all.
  const ScriptValues odd = {"C:\\a\"b\\", "\"", "\"\"", "{G\" : MsgBox \"x}"};
  EXPECT_EQ(ScriptConstantLines(ScriptLanguage::VBScript, odd),
            "Const qvProgDir = \"C:\\a\"\"b\\\"\r\n"
            "Const qvSetupDir = \"\"\"\"\r\n"
            "Const qvStartMenuDir = \"\"\"\"\"\"\r\n"
            "Const qvGUID = \"{G\"\" : MsgBox \"\"x}\"\r\n");
  const ScriptValues empty = {"", "", "", ""};
  EXPECT_EQ(ScriptConstantLines(ScriptLanguage::VBScript, empty),
            "Const qvProgDir = \"\"\r\n"
            "Const qvSetupDir = \"\"\r\n"
            "Const qvStartMenuDir = \"\"\r\n"
            "Const qvGUID = \"\"\r\n");
}

TEST(SetupScriptText, JScriptDeclarationsEscapeBackslashesAndQuotes) {
  // For JScript each backslash is doubled, each quote gets a backslash before it, and each line
  // ends with a semicolon. qvProgDir has two blanks before its equal sign.
  EXPECT_EQ(ScriptConstantLines(ScriptLanguage::JScript, kValues),
            "var qvProgDir  = \"C:\\\\Program Files\\\\My App\\\\\";\r\n"
            "var qvSetupDir = \"C:\\\\Temp\\\\{AB}\\\\\";\r\n"
            "var qvStartMenuDir = \"C:\\\\Start\\\\My App\\\\\";\r\n"
            "var qvGUID = \"{11111111-2222-3333-4444-555555555555}\";\r\n");
  const ScriptValues odd = {"", "a\"b", "\\\\", ""};
  EXPECT_EQ(ScriptConstantLines(ScriptLanguage::JScript, odd),
            "var qvProgDir  = \"\";\r\n"
            "var qvSetupDir = \"a\\\"b\";\r\n"
            "var qvStartMenuDir = \"\\\\\\\\\";\r\n"
            "var qvGUID = \"\";\r\n");
}

TEST(SetupScriptText, UnknownLanguageGetsNoConstants) {
  EXPECT_EQ(ScriptConstantLines(ScriptLanguage::Unknown, kValues), "");
}

struct LinesCase {
  const char* text;
  const char* code;
};

TEST(SetupScriptText, LinesEndAtCrLfOrCrLfAndAllGetCrLf) {
  // CR, LF and CR LF each end a line, and every line gets CR LF, the last one too. Empty text adds
  // nothing, and a CR before CR LF makes an empty line.
  const LinesCase cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\r\n", "a\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},  // LF then CR: two line ends
      {"\n", "\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"x\r\n\ny", "x\r\n\r\ny\r\n"},
  };
  for (const LinesCase& c : cases) {
    // The code already holds a line, to show that the text is appended after it.
    std::string code = "head\r\n";
    AppendScriptLines(c.text, code);
    EXPECT_EQ(code, std::string("head\r\n") + c.code) << testing::PrintToString(std::string(c.text));
  }
}

TEST(SetupScriptText, LongLinesAndNulBytesAreKept) {
  // A 100000-byte line and a zero byte followed by text come through whole; only the final CR LF
  // is added.
  std::string text(100000, 'x');
  text += std::string("\0y", 2);
  std::string code;
  AppendScriptLines(text, code);
  EXPECT_EQ(code, text + "\r\n");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(ScriptHostCommandLine, RoundTripsLanguageAndCodeFile) {
  for (ScriptLanguage language : {ScriptLanguage::VBScript, ScriptLanguage::JScript}) {
    // The installer path holds blanks, so quoting must keep it as one part.
    const std::string line =
        ScriptHostCommandLine("C:\\Users\\Ann Lee\\Downloads\\Install.exe", language, "C:\\Temp\\{G}\\qvs1.tmp");
    ScriptLanguage parsed = ScriptLanguage::Unknown;
    std::string codeFile;
    ASSERT_TRUE(ParseScriptHostCommandLine(line, &parsed, &codeFile)) << line;
    EXPECT_EQ(parsed, language);
    EXPECT_EQ(codeFile, "C:\\Temp\\{G}\\qvs1.tmp");
  }
}

// Only the exact form that the installer writes starts the host; an ordinary
// installer command line never does.
TEST(ScriptHostCommandLine, OtherCommandLinesAreNotTheHosts) {
  // The accepted form is the program name, quoted or bare, then --qv-script-host, a lower-case vbs
  // or js, and a non-empty code file in double quotes with nothing after. Blanks between the parts
  // may repeat.
  struct Case {
    const char* line;
    bool host;
    ScriptLanguage language;
    const char* codeFile;
  } cases[] = {
      {"Install.exe --qv-script-host vbs \"C:\\a b\\c.tmp\"", true, ScriptLanguage::VBScript, "C:\\a b\\c.tmp"},
      {"  \"C:\\x y\\Install.exe\"   --qv-script-host   js   \"c.tmp\"  ", true, ScriptLanguage::JScript, "c.tmp"},
      {"\"C:\\Install.exe\"", false, ScriptLanguage::Unknown, ""},
      {"Install.exe /Q /P:C:\\App", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-hostx vbs \"c.tmp\"", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-host vbsx \"c.tmp\"", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-host VBS \"c.tmp\"", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-host vbs c.tmp", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-host vbs \"c.tmp", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-host vbs \"\"", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-host vbs \"c.tmp\" /Q", false, ScriptLanguage::Unknown, ""},
      {"Install.exe --qv-script-host", false, ScriptLanguage::Unknown, ""},
      {"--qv-script-host vbs \"c.tmp\"", false, ScriptLanguage::Unknown, ""},  // the switch as the program name
      {"", false, ScriptLanguage::Unknown, ""},
  };
  for (const Case& c : cases) {
    ScriptLanguage language = ScriptLanguage::Unknown;
    std::string codeFile;
    // In these checks a refused line leaves language Unknown and codeFile empty, as both started.
    EXPECT_EQ(ParseScriptHostCommandLine(c.line, &language, &codeFile), c.host) << c.line;
    EXPECT_EQ(language, c.language) << c.line;
    EXPECT_EQ(codeFile, c.codeFile) << c.line;
  }
}

}  // namespace
}  // namespace qv
