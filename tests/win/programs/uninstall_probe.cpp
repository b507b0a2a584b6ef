// Test program: uninstall_probe.exe NAME FILE
// The before- and after-program of an uninstallation. Appends one line to the
// file named by the variable QV_UNINSTALL_LOG: NAME, then "FILE=1" when FILE
// (relative to the working folder, which is the probe's own folder) exists
// at that moment, else "FILE=0". So a test learns that the programs ran, in
// which order, and whether the installation was still there.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  char log[MAX_PATH + 1] = {};
  const DWORD got = GetEnvironmentVariableA("QV_UNINSTALL_LOG", log, sizeof log);
  if (got == 0 || got >= sizeof log) return 2;
  const bool exists = GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES;
  const std::string line = std::string(argv[1]) + " " + argv[2] + "=" + (exists ? "1" : "0") + "\n";
  FILE* file = std::fopen(log, "ab");
  if (file == nullptr) return 3;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  return std::fclose(file) == 0 && written ? 0 : 3;
}
