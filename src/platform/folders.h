#pragma once
// Folders of the running system and the path macros of setup.ini.
//
// A folder code is a signed 32-bit number: non-negative codes other than 43
// are shell special-folder identifiers; 43 and the negative codes are
// resolved here (current, system, Windows, temporary, Quick Launch, Program
// Files, Common Files and the development tools' folders). A folder path ends
// with "\"; the empty text means there is no such folder.
//
// The facts come from a SystemFolders object, so that the rules can be tested
// with folders chosen by the test. WindowsSystemFolders() asks Windows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_strings.h"

namespace qv {

// Largest path the system calls write, terminating zero included.
constexpr size_t kFolderBuffer = 260;
// Largest open command of the development tool that is read.
constexpr size_t kToolCommandBuffer = 522;

class SystemFolders {
 public:
  virtual ~SystemFolders() = default;
  // Raw answers of the system, without the trailing-backslash rule; the empty
  // text when the call fails or the answer does not fit kFolderBuffer.
  virtual std::string CurrentFolder() const = 0;            // GetCurrentDirectoryA
  virtual std::string SystemFolder() const = 0;             // GetSystemDirectoryA
  virtual std::string WindowsFolder() const = 0;            // GetWindowsDirectoryA
  virtual std::string TempFolder() const = 0;               // GetTempPathA
  virtual std::string ShellFolder(int32_t code) const = 0;  // shell special folder
  // ReadRegistryString.
  virtual std::string RegistryString(RegistryRoot root, const std::string& keyPath,
                                     const std::string& valueName) const = 0;
  // The default value of the key, opened with full access and read into a
  // buffer of kToolCommandBuffer bytes; empty when the key or the read fails.
  virtual std::string OpenCommand(RegistryRoot root, const std::string& keyPath) const = 0;
  virtual bool VersionTest() const = 0;
};

// The running system (Windows builds only).
const SystemFolders& WindowsSystemFolders();

// The folder for a code, with a trailing "\", or the empty text.
std::string SpecialFolder(int32_t code, const SystemFolders& system);
std::string SpecialFolder(int32_t code);  // Windows builds only

// The folder part of the development tool's open command: up to and including
// the "%" of the first "%1", one leading double quote skipped, up to and
// including the last "\" or "/" before any "|". Empty without a separator.
std::string ToolFolderFromCommand(const std::string& command);

// A folder macro and the folder code that replaces it. The folder always
// ends with "\", so a macro is followed directly by the next name.
struct FolderMacro {
  const char* name;  // "%ProgramFiles%"
  int32_t code;
};
// The twelve macros in the order in which they are replaced.
const FolderMacro* FolderMacros(size_t* count);

// Replaces the twelve folder macros ("%ProgramFiles%", "%Windows%", ...) in
// order, case-sensitively. A path that begins with a drive ("C:\") comes back
// unchanged; with `relativeToProgramFiles` set, a path with fewer than two "%"
// counts from the Program Files folder.
std::string ExpandFolderMacros(const std::string& path, bool relativeToProgramFiles, const SystemFolders& system);
std::string ExpandFolderMacros(const std::string& path, bool relativeToProgramFiles);  // Windows builds only

// The folders that must exist for `path` (with its "\" added), shortest first:
// each prefix that ends before a "\", skipping the drive ("C:") or the
// server and share of a UNC path.
std::vector<std::string> FolderPathSteps(const std::string& path);
// Creates every missing folder of the path; true when the whole path exists
// afterwards. Folders created before a failure stay. Windows builds only.
bool CreateFolderPath(const std::string& path);

}  // namespace qv
