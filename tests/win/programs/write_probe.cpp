// Test program: write_probe.exe [anything]
// Writes what it was started with to the file named by the variable
// QV_PROBE_FILE (default "probe.txt" in its working folder), one value a line:
//   command line, working folder, SetupExeDir, InstallDir
// A variable that is not set gives the line "<unset>".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Variable(const char* name) {
  char value[32768];
  const DWORD got = GetEnvironmentVariableA(name, value, sizeof value);
  if (got == 0 || got >= sizeof value) return "<unset>";
  return std::string(value, got);
}

}  // namespace

int main() {
  std::string out = Variable("QV_PROBE_FILE");
  if (out == "<unset>") out = "probe.txt";
  char folder[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  const std::string text = std::string(GetCommandLineA()) + "\n" + folder + "\n" +
                           Variable("SetupExeDir") + "\n" + Variable("InstallDir") + "\n";
  FILE* file = std::fopen(out.c_str(), "wb");
  if (!file) return 3;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return 0;
}
