// Test program: exit_with_code.exe CODE [DELAY_MS]
// Waits DELAY_MS milliseconds (default 0), then exits with CODE.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const unsigned long code = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
  const unsigned long delay = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
  if (delay) Sleep(delay);
  return static_cast<int>(code);
}
