// Test program: window_watcher.exe <report file> <time limit in ms> <command line...>
// Starts the command line and watches the whole process tree it makes (the
// program, and every process that a process of the tree starts) until the
// last of them has ended, looking at the top-level windows every few
// milliseconds. The report file gets one line per visible top-level window of
// the tree that it saw ("window <process id> <class> <title>"), then
// "exit <code>" with the started program's exit code, or "timeout" when the
// tree still ran at the time limit (it is then ended, so that nothing is left
// waiting). Exit codes: 0 the report was written; 3 bad arguments or the
// program could not be started.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The processes of the tree: `root` and, transitively, the children of every
// process already in `tree`. Processes stay in it after they end, so that a
// grandchild whose parent is gone is still found.
void GrowTree(std::set<DWORD>& tree) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  std::vector<PROCESSENTRY32> entries;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    entries.push_back(entry);
  }
  CloseHandle(snapshot);
  for (bool grew = true; grew;) {
    grew = false;
    for (const PROCESSENTRY32& e : entries) {
      if (tree.count(e.th32ParentProcessID) && !tree.count(e.th32ProcessID)) {
        tree.insert(e.th32ProcessID);
        grew = true;
      }
    }
  }
}

// The processes of `tree` that still run.
std::vector<DWORD> Running(const std::set<DWORD>& tree) {
  std::vector<DWORD> running;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return running;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (tree.count(entry.th32ProcessID)) running.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return running;
}

struct Watch {
  const std::set<DWORD>* tree;
  std::set<HWND> seen;
  std::vector<std::string> lines;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* watch = reinterpret_cast<Watch*>(data);
  if (!IsWindowVisible(window)) return TRUE;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (!watch->tree->count(processId) || !watch->seen.insert(window).second) return TRUE;
  char className[128] = {};
  char title[256] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  watch->lines.push_back("window " + std::to_string(processId) + " " + className + " " + title);
  return TRUE;
}

// The command line after the first two arguments, as the system gave it.
const char* CommandAfterArguments(const char* line, int skip) {
  for (int i = 0; i <= skip; ++i) {
    while (*line == ' ' || *line == '\t') ++line;
    bool quoted = false;
    while (*line != '\0' && (quoted || (*line != ' ' && *line != '\t'))) {
      if (*line == '"') quoted = !quoted;
      ++line;
    }
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 3;
  const ULONGLONG end = GetTickCount64() + std::strtoul(argv[2], nullptr, 10);
  std::string command = CommandAfterArguments(GetCommandLineA(), 2);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 3;
  }
  CloseHandle(process.hThread);
  std::set<DWORD> tree = {process.dwProcessId};
  Watch watch;
  watch.tree = &tree;
  bool timedOut = false;
  for (;;) {
    GrowTree(tree);
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&watch));
    const bool rootRuns = WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
    if (!rootRuns && Running(tree).empty()) break;
    if (GetTickCount64() > end) {
      timedOut = true;
      for (const DWORD id : Running(tree)) {
        HANDLE member = OpenProcess(PROCESS_TERMINATE, FALSE, id);
        if (member != nullptr) {
          TerminateProcess(member, 1);
          CloseHandle(member);
        }
      }
      break;
    }
    Sleep(15);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  FILE* report = std::fopen(argv[1], "wb");
  if (report == nullptr) return 3;
  for (const std::string& line : watch.lines) std::fprintf(report, "%s\n", line.c_str());
  if (timedOut) {
    std::fprintf(report, "timeout\n");
  } else {
    std::fprintf(report, "exit %lu\n", static_cast<unsigned long>(code));
  }
  std::fclose(report);
  return 0;
}
