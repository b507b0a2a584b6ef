// Test program: answer_message_box.exe TITLE BUTTON [LIMIT_MS]
// Waits (default 60 s) for a visible message box titled TITLE of any program
// on the desktop, prints its text, and presses the button with the number
// BUTTON (1 OK, 2 Cancel, ...). Exit code 0 when it answered, 1 when no such
// box appeared, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
  const char* title;
  HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  char className[64] = {};
  char title[512] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  if (IsWindowVisible(window) && std::string(className) == "#32770" &&
      std::string(title) == search->title) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int button = std::atoi(argv[2]);
  const DWORD limit = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 60000;
  Search search{argv[1], nullptr};
  const ULONGLONG end = GetTickCount64() + limit;
  while (!search.found) {
    if (GetTickCount64() >= end) return 1;
    Sleep(100);
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
  }
  char text[2048] = {};
  GetDlgItemTextA(search.found, 0xFFFF, text, sizeof text);
  std::printf("%s\n", text);
  std::fflush(stdout);
  PostMessageA(GetDlgItem(search.found, button), BM_CLICK, 0, 0);
  return 0;
}
