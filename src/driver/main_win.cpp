// The installer's entry point. The start-up itself lives in driver/startup_win.cpp.
#include <windows.h>

#include "actions/setup_script.h"
#include "driver/startup_win.h"
#include "platform/dll_loading_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Don't load libraries from the program's folder nor the current folder: an
  // installer is often started from a Downloads folder that holds other DLLs.
  // The static imports are resolved before this point, so they are only
  // libraries the loader always takes from the system folder.
  qv::RestrictDllSearchToSystem();
  // The installer started by itself to run a setup script under a deadline
  // (actions/setup_script.h): that script, and nothing of an installation.
  const char* commandLine = GetCommandLineA();
  qv::ScriptLanguage language = qv::ScriptLanguage::Unknown;
  std::string codeFile;
  if (qv::ParseScriptHostCommandLine(commandLine == nullptr ? "" : commandLine, &language, &codeFile)) {
    return qv::RunScriptHost(language, codeFile);
  }
  return qv::ExitCodeValue(qv::RunInstaller(instance));
}
