#pragma once
// Safe library loading. Windows looks for a library loaded by bare name in the
// program's own folder first, so an Install.exe started from a Downloads
// folder would pick up whatever DLL lies beside it. The installer therefore
// imports statically only libraries the loader always takes from the system
// folder, restricts the search to the system folder before anything else runs,
// and loads every other library by its full path in the system folder.
#include <windows.h>

#include <vector>

#include "platform/unique_handle_win.h"

namespace qv {

// The very first call of the program: the DLL search is restricted to the
// system folder (SetDefaultDllDirectories where the system has it; older
// systems at least drop the current folder with SetDllDirectoryA("")).
// Returns true when the search was restricted to the system folder.
bool RestrictDllSearchToSystem();

// Loads `name` (for example "version.dll") by its full path in the system
// folder; its own dependencies are looked for there as well. Empty when the
// library cannot be loaded. The caller owns the module.
UniqueModule LoadSystemLibrary(const char* name);

// The libraries that Windows loads by bare name on behalf of a GUI program
// (the theme library and its like). Loading them by full path before any
// window exists makes the later by-name loads find them already in memory.
const std::vector<const char*>& PreloadedLibraryNames();

// Loads every library of PreloadedLibraryNames() that the system has. The
// modules stay loaded while the result lives (until the orderly exit).
std::vector<UniqueModule> PreloadSystemLibraries();

}  // namespace qv
