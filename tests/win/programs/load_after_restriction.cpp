// Restricts the library search as the installer does at its start, then loads
// the library named by the first argument by its bare name. Exit code 0 when
// the library was loaded, 1 when not, 3 when the restriction failed.
#include <windows.h>

#include "platform/dll_loading_win.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (!qv::RestrictDllSearchToSystem()) return 3;
  return LoadLibraryA(argv[1]) != nullptr ? 0 : 1;
}
