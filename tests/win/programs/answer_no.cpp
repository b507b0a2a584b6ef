// Test program: answer_no.exe <program file name> <time limit in ms> <report file>
// Watches a process whose executable file name is <program file name>
// (compared without letter case): waits for it to start, then for a visible
// message box of it, writes the box's title and text to <report file> (two
// lines) and presses its No button. It never presses anything else: the
// end-to-end tests use it on the restart prompt, and the test machine must
// never restart.
// Exit codes: 0 a box was answered; 1 the program ended without a box, or
// nothing happened within the time limit; 2 the box had no No button (it is
// left alone); 3 bad arguments.
#include <windows.h>
#include <tlhelp32.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsProgram(DWORD processId, const std::string& program) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return false;
  char path[MAX_PATH * 2] = {};
  DWORD size = sizeof path;
  const BOOL ok = QueryFullProcessImageNameA(process, 0, path, &size);
  CloseHandle(process);
  return ok && Lower(FileNameOf(std::string(path, size))) == program;
}

bool ProgramRuns(const std::string& program) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry)) {
    found = Lower(entry.szExeFile) == program;
  }
  CloseHandle(snapshot);
  return found;
}

struct Search {
  std::string program;
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (!IsProgram(processId, search->program)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 3;
  Search search;
  search.program = Lower(argv[1]);
  const ULONGLONG end = GetTickCount64() + std::strtoul(argv[2], nullptr, 10);
  bool started = false;
  for (;;) {
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) break;
    const bool runs = ProgramRuns(search.program);
    if (started && !runs) return 1;  // it ended without asking
    started = started || runs;
    if (GetTickCount64() >= end) return 1;
    Sleep(50);
  }
  HWND box = search.found;
  char title[1024] = {};
  char text[4096] = {};
  GetWindowTextA(box, title, sizeof title);
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // a message box's text control
  if (FILE* report = std::fopen(argv[3], "wb")) {
    std::fprintf(report, "%s\n%s\n", title, text);
    std::fclose(report);
  }
  HWND no = GetDlgItem(box, IDNO);
  if (no == nullptr) return 2;
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
  return 0;
}
