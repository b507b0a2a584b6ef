#pragma once
// Starting other programs and watching them: the companion programs, the
// user tasks' programs, the homepage link and the start of the installed
// program all go through StartProgram. The Windows implementation is in
// process_win.cpp; the command-line and name rules it follows are portable
// (process_rules.h) so that they can be tested on any host.
#include <cstdint>
#include <string>

namespace qv {

// Program flags of StartProgram, a bit set. The installer passes 0 (start and
// forget), kProgramWait, kProgramKeep and kProgramWait | kProgramKeep.
enum ProgramFlags : uint32_t {
  kProgramWait = 1,  // wait, without a time limit, until the program has ended
  kProgramHide = 2,  // start it hidden (and without a console)
  kProgramKeep = 4,  // keep the program: StartProgram returns a process record
};

// A kept program. The number names an entry in the list of valid records;
// numbers are never reused within a run, so a record that has been closed
// stays recognisably invalid and every operation on it is a harmless no-op.
struct ProcessRecord {
  uint32_t id = 0;  // 0: no record
  explicit operator bool() const { return id != 0; }
  friend bool operator==(ProcessRecord a, ProcessRecord b) { return a.id == b.id; }
  friend bool operator!=(ProcessRecord a, ProcessRecord b) { return a.id != b.id; }
};

// What StartProgram gives back: nothing started (neither way could start the
// program), or started; with kProgramKeep the record of the started program.
struct StartResult {
  bool started = false;
  ProcessRecord record;
  explicit operator bool() const { return started; }
};

// The system's code for a program that has not ended yet (STILL_ACTIVE).
constexpr uint32_t kStillRunningExitCode = 259;

// Starts `program` (quoted unless it already begins with a double quote) with
// `parameters` in `workingFolder` (empty: the installer's current folder).
// When the program cannot be started as a process, the shell opens it with its
// "Open" verb, which also starts documents through their associations.
StartResult StartProgram(const std::string& program, const std::string& parameters, const std::string& workingFolder,
                         uint32_t flags);

// The program's exit code; kStillRunningExitCode while it runs; 0 when the code
// cannot be read (no process handle, or an invalid record).
uint32_t ProgramExitCode(ProcessRecord record);
// True while the program's process has not ended.
bool ProgramRunning(ProcessRecord record);
// Terminates the program with the exit code -1 (all bits set).
void StopProgram(ProcessRecord record);
// Closes the record's handles and frees it; the record is invalid afterwards.
void CloseProgram(ProcessRecord record);
// True from StartProgram until CloseProgram.
bool IsValidProgram(ProcessRecord record);
// The process id of a kept program: -1 after the shell way, 0 for an invalid record.
int32_t ProgramProcessId(ProcessRecord record);

// True when a process whose executable file name is `executableName` runs on
// the machine (compared upper-cased, file-name parts only).
bool ProcessRunning(const std::string& executableName);

}  // namespace qv
