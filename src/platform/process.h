#pragma once
// Starting other programs and watching them: the companion programs, the
// user tasks' programs, the homepage link and the start of the installed
// program all go through StartProgram. The Windows implementation is in
// process_win.cpp; the command-line and name rules it follows are portable
// (process_rules.h) so that they can be tested on any host.
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// Program flags of StartProgram, a bit set. The installer passes 0 (start and
// forget) and kProgramWait.
enum ProgramFlags : uint32_t {
  kProgramWait = 1,  // wait, without a time limit, until the program has ended
  kProgramHide = 2,  // start it hidden (and without a console)
};

// The system's code for a program that has not ended yet (STILL_ACTIVE).
constexpr uint32_t kStillRunningExitCode = 259;

// A program that StartProgram started, with the handle of its process, closed
// when the value ends. Letting the value go lets go of the program: it goes on
// running. Move-only; a default or moved-from value stands for no program, and
// every question to it is a harmless no-op.
class StartedProgram {
 public:
  StartedProgram() = default;
  ~StartedProgram();
  StartedProgram(StartedProgram&& other) noexcept;
  StartedProgram& operator=(StartedProgram&& other) noexcept;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // True when the program was started, by either way.
  explicit operator bool() const { return started_; }
  // True while the program's process has not ended.
  bool Running() const;
  // The program's exit code; kStillRunningExitCode while it runs; 0 when the
  // code cannot be read (no process handle, or no program).
  uint32_t ExitCode() const;
  // Terminates the program with the exit code -1 (all bits set). The value
  // keeps the process, so that its end can still be watched.
  void Stop();
  // The process id: -1 after the shell way, 0 for no program.
  int32_t ProcessId() const { return processId_; }

 private:
  friend StartedProgram StartProgram(const std::string&, const std::string&, const std::string&, uint32_t);
  // `process` is the process handle (taken over; may be null after the shell way).
  StartedProgram(void* process, int32_t processId) : process_(process), processId_(processId), started_(true) {}

  void* process_ = nullptr;  // a Windows process handle
  int32_t processId_ = 0;
  bool started_ = false;
};

// Starts `program` (quoted unless it already begins with a double quote) with
// `parameters` in `workingFolder` (empty: the installer's current folder).
// When the program cannot be started as a process, the shell opens it with its
// "Open" verb, which also starts documents through their associations. The
// result is false when neither way could start it.
StartedProgram StartProgram(const std::string& program, const std::string& parameters, const std::string& workingFolder,
                            uint32_t flags);

// True when a process whose executable file name is `executableName` runs on
// the machine (compared upper-cased, file-name parts only).
bool ProcessRunning(const std::string& executableName);

// Calls `visit` with the id and the program file name of every running
// process; calls it for none where the system cannot list its processes.
void ForEachProcess(const std::function<void(uint32_t processId, const char* programName)>& visit);

}  // namespace qv
