// Runs the start-up's path step in a process of its own and writes the
// "SetupExeDir" that it set into the file named by the first argument.
#include <windows.h>

#include <cstdio>

#include "driver/startup_win.h"
#include "platform/system_win.h"
#include "setup/run_record.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  qv::RunRecord record;
  qv::NoteRunPaths(record, qv::ModuleFileName(), "");
  const std::string value = qv::EnvironmentText("SetupExeDir");
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 3;
  std::fwrite(value.data(), 1, value.size(), out);
  std::fclose(out);
  return 0;
}
