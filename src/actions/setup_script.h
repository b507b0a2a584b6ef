#pragma once
// Setup scripts: a VBScript or JScript file among the setup files, run by the
// Windows Script Control near the end of the installation. Four constants put
// before the script's own text tell it where things are. The code text is
// composed here, portably; setup_script_win.cpp starts the script host, and
// the host (setup_script_host_win.cpp) drives the Script Control.
#include <string>

namespace qv {

struct RunRecord;

// The values of the four constants, in the order of the constant lines.
struct ScriptValues {
  std::string installFolder;    // qvProgDir, ends with "\"
  std::string setupFolder;      // qvSetupDir, ends with "\"
  std::string startMenuFolder;  // qvStartMenuDir, ends with "\" (or empty)
  std::string guid;             // qvGUID, Info.GUID
};

// The values of a run's installation, as both install sequences hand them over.
ScriptValues ScriptValuesOf(const RunRecord& record);

enum class ScriptLanguage { Unknown, VBScript, JScript };

// The language by the extension of the path's file name ("vbs", "js"), in any
// letter case: the text after the last "." of the file name.
ScriptLanguage ScriptLanguageOf(const std::string& path);

// The lines put before a script: CR LF after each. VBScript gets Const
// declarations with every double quote doubled; JScript gets var declarations
// that the classic engine accepts, with backslashes and double quotes escaped.
// Either way each constant holds exactly the value, whatever characters it
// has (a GUID or a folder typed by the user may hold a double quote). Unknown
// languages get nothing.
std::string ScriptConstantLines(ScriptLanguage language, const ScriptValues& values);

// The text as a JScript string literal body: "\" and '"' escaped.
std::string EscapeJScriptString(const std::string& text);
// The text as a VBScript string literal body: '"' doubled.
std::string EscapeVBScriptString(const std::string& text);

// Appends each line of `text` followed by CR LF to `code`. A line ends at CR,
// LF or CR LF; the last line gets CR LF too, whether or not it had a line end.
void AppendScriptLines(const std::string& text, std::string& code);

// --- The script host ---
//
// A script runs in a process of its own: the installer's program started once
// more with the switch below, the language and a file that holds the whole
// code text. The installer waits for it up to the script timeout and then ends
// the process. A Script Control that does not enforce its own timeout (Wine's
// does not) could otherwise keep an endless script, and the installation with
// it, running for ever; and a script's thread cannot be stopped safely inside
// the installer's own process.
constexpr char kScriptHostSwitch[] = "--qv-script-host";
// The time a setup script may run, in milliseconds.
constexpr unsigned long kScriptTimeoutMs = 20000;

// `"host" --qv-script-host vbs|js "codeFile"`.
std::string ScriptHostCommandLine(const std::string& hostProgram, ScriptLanguage language,
                                  const std::string& codeFile);
// The language and code file of a script-host command line (as the process
// sees its own, program name first). False for any other command line,
// including one with an unknown language or text after the code file.
bool ParseScriptHostCommandLine(const std::string& commandLine, ScriptLanguage* language, std::string* codeFile);

// The script host's exit codes.
constexpr int kScriptHostRan = 0;          // the Script Control took the code
constexpr int kScriptHostScriptError = 1;  // the control did not accept the code (a script error)
constexpr int kScriptHostNotStarted = 2;   // unreadable code file, or no Script Control on the system

// Where a script runs and how long it may take.
struct ScriptHost {
  std::string program;  // the installer's program file (or another one that has its script-host mode)
  unsigned long timeoutMs = kScriptTimeoutMs;
};

// Reads the script at `path` and runs it, after its constant lines, in the
// script host of the installer's own program with a 20-second timeout; a
// script still running then is ended, and the installation goes on. The
// installer's own process makes no Script Control: only the host does.
// True when the host took the script (it ran, ended with a script error or
// was ended at its deadline); false when the file cannot be read, its
// extension is neither "vbs" nor "js", the code file cannot be written, the
// host cannot be started, or the host found no Script Control. Errors inside
// the script are the script's own business and are not reported.
bool RunSetupScript(const std::string& path, const ScriptValues& values);
bool RunSetupScript(const std::string& path, const ScriptValues& values, const ScriptHost& host);

// The script-host process's whole work (WinMain calls it with what
// ParseScriptHostCommandLine read from a script-host command line): runs the
// code file with a Script Control of its own and returns the process exit
// code (kScriptHost...).
int RunScriptHost(ScriptLanguage language, const std::string& codeFile);

}  // namespace qv
