// Test program: hold_file.exe PATH [LIMIT_MS]
// Opens the file PATH (creating it when missing) for reading and writing and
// shares it with nobody, as a program that keeps its own file open does. It
// prints "held" once the file is open and stays until it is stopped, or ends
// by itself after LIMIT_MS (default two minutes) so that a failed test leaves
// nothing behind. Exit code 0 after the limit, 3 when the file cannot be
// opened, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const DWORD limit = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 120000;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  std::printf("held\n");
  std::fflush(stdout);
  Sleep(limit);
  CloseHandle(file);
  return 0;
}
