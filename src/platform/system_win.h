#pragma once
// Facts about the running system that the start-up needs: the temporary
// folder, the program's own file, environment variables.
#include <windows.h>

#include <string>

namespace qv {

// The system's temporary folder (GetTempPathA, at most 260 characters) in its
// long form. GetLongPathNameA is looked up by name in Kernel32.DLL; where it is
// missing or fails, the short form stays. Ends with "\"; empty on failure.
std::string TempFolderLongForm();

// Full path of the module's file (at most 260 characters); `module` null means
// the program itself. Empty on failure.
std::string ModuleFileName(HMODULE module = nullptr);

// Everything of `path` up to and including its last "\" or "/"; empty when it
// has neither.
std::string FolderOfPath(const std::string& path);

// Sets an environment variable of the process (inherited by the programs that
// it starts). Returns true on success.
bool SetEnvironmentText(const char* name, const std::string& value);

// The value of an environment variable of the process; empty when unset.
std::string EnvironmentText(const char* name);

}  // namespace qv
