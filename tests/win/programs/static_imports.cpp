// Imports the same system libraries as Install.exe and does nothing else: its
// start shows which libraries the loader itself takes while it resolves those
// imports, before a program's first instruction could restrict anything. On
// Windows those are the system's known DLLs; under Wine the loader may look
// for a library that one of them forwards to in the program's folder first.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

int main(int argc, char**) {
  // Never taken: the calls only put the libraries into the import table.
  if (argc > 1000) {
    RegCloseKey(nullptr);
    InitCommonControls();
    GetStockObject(WHITE_BRUSH);
    CoInitialize(nullptr);
    SysFreeString(nullptr);
    ShellExecuteA(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    MessageBoxA(nullptr, nullptr, nullptr, 0);
  }
  return 0;
}
