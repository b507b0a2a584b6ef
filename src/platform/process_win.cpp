// Process operations on Windows: CreateProcessA first, the shell's "Open"
// verb for whatever is not a program, and the list of valid process records.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <vector>

#include "platform/dll_loading_win.h"
#include "platform/process.h"
#include "platform/process_rules.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

#ifndef _WIN64
// The single-byte process entry the tool-help walk fills in the 32-bit installer.
static_assert(sizeof(PROCESSENTRY32) == 296, "PROCESSENTRY32 (ANSI) must be 296 bytes");
#endif

// One kept program. The handles of redirected streams that such a record
// could carry are not needed: the installer never redirects a program's output.
struct ProgramEntry {
  uint32_t id = 0;
  UniqueKernelHandle process;  // may be empty after the shell way
  int32_t processId = -1;
};

// The valid records, behind a lock so that a record can be tested and used
// from any thread. Records are numbered, never reused, so a closed record can
// never reach a newer program by accident.
class ProgramList {
 public:
  ProcessRecord Add(ProgramEntry entry) {
    Locked lock(lock_, true);
    entry.id = nextId_++;
    entries_.push_back(std::move(entry));
    return ProcessRecord{entries_.back().id};
  }
  void Remove(ProcessRecord record) {
    ProgramEntry gone;  // closed outside the lock
    {
      Locked lock(lock_, true);
      auto it = Find(record);
      if (it == entries_.end()) return;
      gone = std::move(*it);
      entries_.erase(it);
    }
  }
  bool Contains(ProcessRecord record) {
    Locked lock(lock_, false);
    return Find(record) != entries_.end();
  }
  int32_t ProcessId(ProcessRecord record) {
    Locked lock(lock_, false);
    auto it = Find(record);
    return it == entries_.end() ? 0 : it->processId;
  }
  // A duplicate of the record's process handle, so that the caller may wait or
  // ask without holding the lock while another thread closes the record.
  UniqueKernelHandle DuplicateProcess(ProcessRecord record) {
    Locked lock(lock_, false);
    auto it = Find(record);
    UniqueKernelHandle copy;
    if (it == entries_.end() || !it->process) return copy;
    HANDLE self = GetCurrentProcess();
    // On failure the copy stays empty, and the caller treats the record as
    // one whose process cannot be asked.
    DuplicateHandle(self, it->process.Get(), self, copy.Put(), 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
  }

 private:
  // An installation keeps a handful of programs at most: a plain list in the
  // order of their numbers is smaller than a tree and as quick.
  std::vector<ProgramEntry>::iterator Find(ProcessRecord record) {
    auto it = entries_.begin();
    while (it != entries_.end() && it->id != record.id) ++it;
    return it;
  }

  class Locked {
   public:
    Locked(SRWLOCK& lock, bool exclusive) : lock_(lock), exclusive_(exclusive) {
      exclusive_ ? AcquireSRWLockExclusive(&lock_) : AcquireSRWLockShared(&lock_);
    }
    ~Locked() { exclusive_ ? ReleaseSRWLockExclusive(&lock_) : ReleaseSRWLockShared(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    SRWLOCK& lock_;
    bool exclusive_;
  };

  SRWLOCK lock_ = SRWLOCK_INIT;
  uint32_t nextId_ = 1;
  std::vector<ProgramEntry> entries_;
};

ProgramList& Programs() {
  static ProgramList list;
  return list;
}

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

bool StartAsProcess(const std::string& program, const std::string& parameters, const std::string& workingFolder,
                    uint32_t flags, ProgramEntry& started) {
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
                       uint32_t flags, ProgramEntry& started) {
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

StartResult StartProgram(const std::string& program, const std::string& parameters, const std::string& workingFolder,
                         uint32_t flags) {
  ProgramEntry started;
  if (!StartAsProcess(program, parameters, workingFolder, flags, started) &&
      !StartThroughShell(program, parameters, workingFolder, flags, started)) {
    return StartResult{};
  }
  if ((flags & kProgramWait) && started.process) {
    WaitForSingleObject(started.process.Get(), INFINITE);
  }
  StartResult result;
  result.started = true;
  if (flags & kProgramKeep) result.record = Programs().Add(std::move(started));
  return result;
}

uint32_t ProgramExitCode(ProcessRecord record) {
  UniqueKernelHandle process = Programs().DuplicateProcess(record);
  DWORD code = 0;
  if (!process || !GetExitCodeProcess(process.Get(), &code)) return 0;
  return code;
}

bool ProgramRunning(ProcessRecord record) {
  UniqueKernelHandle process = Programs().DuplicateProcess(record);
  return process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

void StopProgram(ProcessRecord record) {
  UniqueKernelHandle process = Programs().DuplicateProcess(record);
  if (process) TerminateProcess(process.Get(), static_cast<UINT>(-1));
}

void CloseProgram(ProcessRecord record) { Programs().Remove(record); }

bool IsValidProgram(ProcessRecord record) { return record && Programs().Contains(record); }

int32_t ProgramProcessId(ProcessRecord record) { return Programs().ProcessId(record); }

bool ProcessRunning(const std::string& executableName) {
  // Looked up by name, as on systems whose kernel lacks the tool-help functions
  // the answer must simply be "not running".
  UniqueModule kernel = LoadSystemLibrary("Kernel32.dll");
  if (!kernel) return false;
  using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
  using WalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
  auto snapshot =
      reinterpret_cast<SnapshotFn>(reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "CreateToolhelp32Snapshot")));
  auto first = reinterpret_cast<WalkFn>(reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "Process32First")));
  auto next = reinterpret_cast<WalkFn>(reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "Process32Next")));
  if (!snapshot || !first || !next) return false;

  UniqueFileHandle processes(snapshot(TH32CS_SNAPPROCESS, 0));
  if (!processes) return false;

  const std::string wanted = UpperCaseProcessName(executableName);
  bool hit = false;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = first(processes.Get(), &entry); more; more = next(processes.Get(), &entry)) {
    entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';  // never trust the terminator
    if (ProcessEntryMatches(entry.szExeFile, wanted)) hit = true;
  }
  return hit;
}

}  // namespace qv
