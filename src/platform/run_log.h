#pragma once
// The run's log: what an installation or a removal did, one line per step,
// for the administrator who deploys a program without watching it. UTF-8,
// each line "YYYY-MM-DD hh:mm:ss.mmm  text"; the last line of a run is its
// exit code with the code's meaning.
//
// One log per process. The entry point opens it when the command line asks
// for one, and every step, in whatever layer, writes through LogStep, which
// does nothing while no log is open: a step needs no flag of its own, and a
// run without a log pays one test per line. This is the one process-wide
// state of the program on purpose: passing a log object through every seam
// from the extraction to the registry would widen every interface for a
// line of text.
//
// Never log a password: the login window's texts do not come here, and a
// command line is logged only after the log switch has been read.
#include <cstdint>
#include <string>

namespace qv {

// A moment of the local clock, as the log writes it.
struct LogTime {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// One line of the log (with its "\r\n"): the time, two blanks, `utf8Text`.
// Line breaks inside the text become " | ", so that one step stays one line.
std::string FormatLogLine(const LogTime& time, const std::string& utf8Text);

enum class LogOpen {
  kReplace,  // a new run: an older file of that name is replaced
  kAppend,   // a second process of the same run (the uninstaller's working copy)
};

// Opens the process's log; a log that was open is closed first. False when
// the file cannot be made (the run goes on without a log).
bool OpenRunLog(const std::string& path, LogOpen mode);
// Writes what is pending and closes the log; later LogStep calls do nothing.
void CloseRunLog();
bool RunLogIsOpen();
// The open log's path, as it was given; empty when none is open.
std::string RunLogPath();

// One step: `text` in the ANSI code page (as every text of the program is),
// stamped with the time and converted to UTF-8. Nothing while no log is open.
void LogStep(const std::string& text);

// Closes the log when the run ends, whichever way out it takes.
class RunLogScope {
 public:
  RunLogScope() = default;
  RunLogScope(const RunLogScope&) = delete;
  RunLogScope& operator=(const RunLogScope&) = delete;
  ~RunLogScope() { CloseRunLog(); }
};

}  // namespace qv
