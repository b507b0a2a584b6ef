// The uninstaller's entry point. The run itself lives in driver/uninstall_program_win.cpp.
#include <windows.h>

#include "driver/uninstall_command_line.h"
#include "driver/uninstall_program_win.h"
#include "platform/dll_loading_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Don't load libraries from the program's folder nor the current folder:
  // Uninstall.exe lies in the installation folder, which its user may be able
  // to write, and it often runs as an administrator. The static imports are
  // resolved before this point, so they are only libraries the loader always
  // takes from the system folder.
  qv::RestrictDllSearchToSystem();
  const char* commandLine = GetCommandLineA();
  return qv::RunUninstaller(qv::ParseUninstallCommandLine(commandLine == nullptr ? "" : commandLine));
}
