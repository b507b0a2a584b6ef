// Process operations on Windows: CreateProcessA first, the shell's "Open"
// verb for whatever is not a program, and the started program's handle.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <utility>
#include <vector>

#include "platform/dll_loading_win.h"
#include "platform/process.h"
#include "platform/process_rules.h"
#include "platform/run_log.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

#ifndef _WIN64
// The single-byte process entry the tool-help walk fills in the 32-bit installer.
static_assert(sizeof(PROCESSENTRY32) == 296, "PROCESSENTRY32 (ANSI) must be 296 bytes");
#endif

// What one of the two ways gave back: the process handle (none after the
// shell way when the shell gives no process) and the process id.
struct Started {
  UniqueKernelHandle process;
  int32_t processId = -1;
};

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

bool StartAsProcess(const std::string& program, const std::string& parameters, const std::string& workingFolder,
                    uint32_t flags, Started& started) {
  const std::string line = BuildProgramCommandLine(program, parameters);
  std::vector<char> commandLine(line.begin(), line.end());  // CreateProcessA may write to it
  commandLine.push_back('\0');

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = (flags & kProgramHide) ? SW_HIDE : SW_SHOWNORMAL;
  DWORD creation = NORMAL_PRIORITY_CLASS;
  if (flags & kProgramHide) creation |= DETACHED_PROCESS;

  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, creation, nullptr, OrNull(workingFolder),
                      &startup, &info)) {
    return false;
  }
  UniqueKernelHandle thread(info.hThread);
  started.process.Reset(info.hProcess);
  started.processId = static_cast<int32_t>(info.dwProcessId);
  return true;
}

bool StartThroughShell(const std::string& program, const std::string& parameters, const std::string& workingFolder,
                       uint32_t flags, Started& started) {
  const std::string folder = ShellWorkingFolder(program, workingFolder);
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  // No error box of the shell's own: a program that cannot be started is not
  // reported to the user.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "Open";
  info.lpFile = program.c_str();
  info.lpParameters = OrNull(parameters);
  info.lpDirectory = OrNull(folder);
  info.nShow = (flags & kProgramHide) ? SW_HIDE : SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return false;
  // The shell may hand a document to a program that already runs and give no
  // process back; the document was opened all the same.
  started.process.Reset(info.hProcess);
  started.processId = -1;
  return true;
}

}  // namespace

StartedProgram::~StartedProgram() {
  if (process_) CloseHandle(static_cast<HANDLE>(process_));
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)),
      processId_(std::exchange(other.processId_, 0)),
      started_(std::exchange(other.started_, false)) {}

StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept {
  if (this != &other) {
    StartedProgram gone(std::move(*this));  // closes this value's handle on the way out
    process_ = std::exchange(other.process_, nullptr);
    processId_ = std::exchange(other.processId_, 0);
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

bool StartedProgram::Running() const {
  return process_ && WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_TIMEOUT;
}

uint32_t StartedProgram::ExitCode() const {
  DWORD code = 0;
  if (!process_ || !GetExitCodeProcess(static_cast<HANDLE>(process_), &code)) return 0;
  return code;
}

void StartedProgram::Stop() {
  if (process_) TerminateProcess(static_cast<HANDLE>(process_), static_cast<UINT>(-1));
}

StartedProgram StartProgram(const std::string& program, const std::string& parameters, const std::string& workingFolder,
                            uint32_t flags) {
  Started started;
  if (!StartAsProcess(program, parameters, workingFolder, flags, started) &&
      !StartThroughShell(program, parameters, workingFolder, flags, started)) {
    LogStep("program not started: " + program + " " + parameters);
    return StartedProgram();
  }
  LogStep("program started: " + program + (parameters.empty() ? "" : " " + parameters));
  if ((flags & kProgramWait) && started.process) {
    WaitForSingleObject(started.process.Get(), INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(started.process.Get(), &code)) {
      LogStep("program ended with exit code " + std::to_string(code) + ": " + program);
    }
  }
  return StartedProgram(started.process.Release(), started.processId);
}

void ForEachProcess(const std::function<void(uint32_t processId, const char* programName)>& visit) {
  // Looked up by name, as on systems whose kernel lacks the tool-help
  // functions there is simply nothing to list.
  UniqueModule kernel = LoadSystemLibrary("Kernel32.dll");
  if (!kernel) return;
  using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
  using WalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
  auto snapshot =
      reinterpret_cast<SnapshotFn>(reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "CreateToolhelp32Snapshot")));
  auto first = reinterpret_cast<WalkFn>(reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "Process32First")));
  auto next = reinterpret_cast<WalkFn>(reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "Process32Next")));
  if (!snapshot || !first || !next) return;

  UniqueFileHandle processes(snapshot(TH32CS_SNAPPROCESS, 0));
  if (!processes) return;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = first(processes.Get(), &entry); more; more = next(processes.Get(), &entry)) {
    entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';  // never trust the terminator
    visit(entry.th32ProcessID, entry.szExeFile);
  }
}

bool ProcessRunning(const std::string& executableName) {
  const std::string wanted = UpperCaseProcessName(executableName);
  bool hit = false;
  ForEachProcess([&](uint32_t, const char* programName) {
    if (ProcessEntryMatches(programName, wanted)) hit = true;
  });
  return hit;
}

}  // namespace qv
