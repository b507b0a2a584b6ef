// Test program: hold_mutex.exe NAME
// Creates and owns the named mutex, then stays until it is stopped; it ends
// by itself after two minutes so that a failed test leaves nothing behind.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HANDLE mutex = CreateMutexA(nullptr, TRUE, argv[1]);
  if (!mutex) return 3;
  Sleep(120000);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
