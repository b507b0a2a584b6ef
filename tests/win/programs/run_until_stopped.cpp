// Test program: run_until_stopped.exe
// Runs until it is stopped; it ends by itself after two minutes so that a
// failed test leaves nothing behind.
#include <windows.h>

int main() {
  Sleep(120000);
  return 0;
}
