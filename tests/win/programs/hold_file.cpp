// Test program: hold_file.exe PATH [LIMIT_MS [rename]]
// Opens the file PATH (creating it when missing) for reading and writing and
// shares it with nobody, as a program that keeps its own file open does; with
// "rename", shares reading and renaming (deleting) only, as the system holds
// a running program's image: it cannot be written, but can be moved. It
// prints "held" once the file is open and stays until it is stopped, or ends
// by itself after LIMIT_MS (default two minutes) so that a failed test leaves
// nothing behind. Exit code 0 after the limit, 3 when the file cannot be
// opened, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const DWORD limit = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 120000;
  const bool rename = argc > 3 && std::strcmp(argv[3], "rename") == 0;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, rename ? FILE_SHARE_READ | FILE_SHARE_DELETE : 0,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  std::printf("held\n");
  std::fflush(stdout);
  Sleep(limit);
  CloseHandle(file);
  return 0;
}
