// Test program: answer_no.exe <program file name> <time limit in ms> <report file>
// Waits for a visible message box of a process whose executable file name is
// <program file name> (compared without letter case), writes its title and
// text to <report file> (two lines), and presses its No button. It never
// presses anything else: the end-to-end tests use it on the restart prompt,
// and the test machine must never restart. Exit code 0 when a box was
// answered, 1 when none came in time, 2 when the box had no No button (it is
// then left alone), 3 on bad arguments.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
  std::string program;
  HWND found = nullptr;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ProcessFileName(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return std::string();
  char path[MAX_PATH * 2] = {};
  DWORD size = sizeof path;
  const BOOL ok = QueryFullProcessImageNameA(process, 0, path, &size);
  CloseHandle(process);
  if (!ok) return std::string();
  const std::string full(path, size);
  const size_t slash = full.find_last_of("\\/");
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (Lower(ProcessFileName(processId)) != search->program) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 3;
  Search search;
  search.program = Lower(argv[1]);
  const ULONGLONG end = GetTickCount64() + std::strtoul(argv[2], nullptr, 10);
  while (search.found == nullptr) {
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) break;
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
