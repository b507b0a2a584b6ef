// Test program: window_watcher.exe <report file> <time limit in ms> <command line...>
// Starts the command line in a job object and watches the whole process tree
// it makes (the program, and every process that a process of the tree
// starts, which the job takes in) until the last of them has ended, looking at the top-level windows every few
// milliseconds. The report file gets one line per visible top-level window of
// the tree that it saw ("window <process id> <class> <title>"), then
// "exit <code>" with the started program's exit code, or "timeout" when the
// tree still ran at the time limit (it is then ended, so that nothing is left
// waiting). The system's own programs that Wine starts on demand (its
// desktop process) are no part of the tree. Exit codes: 0 the report was
// written; 3 bad arguments or the program could not be started.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

std::string ImageOf(DWORD id) {
  char path[MAX_PATH] = {};
  DWORD size = sizeof path;
  HANDLE member = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (member == nullptr) return std::string();
  if (!QueryFullProcessImageNameA(member, 0, path, &size)) size = 0;
  CloseHandle(member);
  return std::string(path, size);
}

// True for the system's own programs (in the system folder): Wine starts its
// desktop process (explorer.exe) and its like on demand for the first window
// of a session, as a child of whichever process asked, and they live on.
bool IsSystemProgram(DWORD id) {
  char system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(system, sizeof system);
  const std::string image = ImageOf(id);
  if (length == 0 || image.size() <= length) return false;
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, image.c_str(), static_cast<int>(length), system,
                        static_cast<int>(length)) == CSTR_EQUAL &&
         image[length] == '\\';
}

// The processes in the job now, but the system's own: the program and every
// process that one of the job's processes started (a job takes in the
// children of its members).
std::set<DWORD> Members(HANDLE job) {
  std::set<DWORD> members;
  std::vector<char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 256 * sizeof(ULONG_PTR));
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()), nullptr)) {
    return members;
  }
  for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
    const DWORD id = static_cast<DWORD>(list->ProcessIdList[i]);
    if (!IsSystemProgram(id)) members.insert(id);
  }
  return members;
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
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return 3;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job, so that no child it starts escapes.
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process)) {
    return 3;
  }
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    TerminateProcess(process.hProcess, 1);
    return 3;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  std::set<DWORD> tree;
  Watch watch;
  watch.tree = &tree;
  bool timedOut = false;
  for (;;) {
    tree = Members(job);
    tree.insert(process.dwProcessId);
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&watch));
    const bool rootRuns = WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
    if (!rootRuns && Members(job).empty()) break;
    if (GetTickCount64() > end) {
      timedOut = true;
      // Say what still ran, then end it.
      for (const DWORD id : Members(job)) {
        watch.lines.push_back("running " + std::to_string(id) + " " + ImageOf(id));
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
  CloseHandle(job);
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
