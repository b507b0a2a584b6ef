#pragma once
// The installer's command line: four switches, read from the text that
// Windows hands the process (GetCommandLineA). Portable, so that the parsing
// rules are tested on the host too.
//
//   /Q        silent installation (no wizard)
//   /P<c>dir  preset installation folder   (<c>: any one character, e.g. ":")
//   /S<c>name preset start-menu folder name
//   /R<c>n    run mode, decimal, low 8 bits kept
//   /?        the usage box (no installation)
//
// and the switches of a deployment, whole words compared without regard to
// case before the two-letter rule (so "/SUPPRESSMSGBOXES" is not "/S"):
//
//   /UNATTENDED      silent, and no window of any kind (/VERYSILENT,
//                    /SUPPRESSMSGBOXES are the same)
//   /LOG[=path]      the run's log (":" instead of "=" as well)
//   /DIR=folder      the installation folder, as /P (/D=folder the same)
//   /NORESTART       no restart and no question about it
//   /IGNORERUNNING   an unattended run installs over a running program
//   /CLOSEAPPLICATIONS  a silent run closes the programs that hold files it
//                    replaces (without it, it goes on and a held file may
//                    stay unwritten)
//   /ALLOWDOWNGRADE  an older version installs over a newer one although
//                    setup.ini refuses it (Settings.NoDowngrade)
//
// An argument that begins with a double quote runs to the next double quote;
// there is no escape character. Only the first two characters of an argument
// select a switch (case-insensitively), the third is skipped, and the value is
// the rest. The first empty argument ends the parsing.
#include <string>
#include <string_view>

namespace qv {

struct RunRecord;

// The next argument of `line` starting at `pos` (blanks before it skipped).
// `pos` moves past the argument. The end of the line gives the empty argument.
std::string NextCommandLineArgument(std::string_view line, size_t& pos);

// The box that "/?" shows instead of starting an installation: the switches
// and the exit codes, for whoever writes a deployment script.
extern const char kUsageTitle[];
extern const char kUsageText[];

// The whole-word switch that `argument` is, if it is one; its value (after
// "=" or ":") goes to `value`.
enum class WordSwitch {
  kNone,
  kUnattended,
  kLog,
  kInstallDir,
  kNoRestart,
  kIgnoreRunning,
  kCloseApplications,
  kAllowDowngrade
};
WordSwitch MatchWordSwitch(const std::string& argument, std::string* value);

// Sets the silent flag, the presets and the run mode of `record` from the
// whole command line (the program's own path first, which is skipped). Fields
// of switches that are not given keep their values.
void ParseCommandLine(std::string_view commandLine, RunRecord& record);

}  // namespace qv
