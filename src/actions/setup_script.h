#pragma once
// Setup scripts: a VBScript or JScript file among the setup files, run by the
// Windows Script Control near the end of the installation. Four constants put
// before the script's own text tell it where things are. The code text is
// composed here, portably; the Script Control is driven by setup_script_win.cpp.
#include <string>

namespace qv {

// The values of the four constants, in the order of the constant lines.
struct ScriptValues {
  std::string installFolder;    // qvProgDir, ends with "\"
  std::string setupFolder;      // qvSetupDir, ends with "\"
  std::string startMenuFolder;  // qvStartMenuDir, ends with "\" (or empty)
  std::string guid;             // qvGUID, Info.GUID
};

enum class ScriptLanguage { Unknown, VBScript, JScript };

// The language by the extension of the path's file name ("vbs", "js"), in any
// letter case: the text after the last "." of the file name.
ScriptLanguage ScriptLanguageOf(const std::string& path);

// The lines put before a script: CR LF after each. VBScript gets Const
// declarations with the values as they are (a folder path holds no double
// quote). JScript gets var declarations that the classic engine accepts, with
// backslashes and double quotes escaped, so that each variable holds exactly
// the value. Unknown languages get nothing.
std::string ScriptConstantLines(ScriptLanguage language, const ScriptValues& values);

// The text as a JScript string literal body: "\" and '"' escaped.
std::string EscapeJScriptString(const std::string& text);

// Appends each line of `text` followed by CR LF to `code`. A line ends at CR,
// LF or CR LF; the last line gets CR LF too, whether or not it had a line end.
void AppendScriptLines(const std::string& text, std::string& code);

// The Script Control of the run: created at start-up, released at the exit.
void OpenScriptControl();
void CloseScriptControl();
// True while OpenScriptControl's object exists.
bool ScriptControlAvailable();
// The Script Control's current timeout in milliseconds, -1 without a control.
long ScriptControlTimeoutMs();

// Reads the script at `path` and hands it, after its constant lines, to the
// Script Control with a 20-second timeout. Returns 1 when the script was
// handed over; 0 when the file cannot be opened, its extension is neither
// "vbs" nor "js", or there is no Script Control. Errors inside the script are
// the script's own business and are not reported.
int RunSetupScript(const std::string& path, const ScriptValues& values);

}  // namespace qv
