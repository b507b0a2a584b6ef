#pragma once
// Facts about the running system that the start-up needs: the temporary
// folder, the program's own file, environment variables.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The system's temporary folder (at most 260 characters) in its long form.
// GetTempPath2A where the system has it: for a process running as SYSTEM it
// gives a folder that only SYSTEM and the Administrators can use, where the
// older GetTempPathA gives the Windows folder's Temp, open to every user.
// Elsewhere GetTempPathA. Both, and GetLongPathNameA, are looked up by name in
// Kernel32.DLL; where the long form cannot be had, the short form stays. Ends
// with "\"; empty on failure.
std::string TempFolderLongForm();

// The user that the process's token names and, while the thread impersonates
// another account (after the administrator login), that account's user too.
// Each is a SID in its binary form; empty when no token can be read.
std::vector<std::vector<uint8_t>> CurrentUserSids();

// Where an elevated process makes its private folders: the Windows folder's
// SystemTemp where the system has it, else its Temp. Only the Administrators
// and SYSTEM may rename or delete what others make there, unlike in a user's
// own temporary folder, where that user's unelevated programs can. Ends with
// "\"; empty on failure.
std::string ProtectedTempFolder();

// Who may use a private folder besides the Administrators and SYSTEM: also
// the current users, or nobody (for an elevated process, whose folder the
// same user's unelevated programs must not reach).
enum class FolderUsers { MakerAndAdministrators, AdministratorsOnly };

// A security descriptor for a folder that only its makers may use: full
// access for the current users (CurrentUserSids, unless AdministratorsOnly),
// the Administrators and SYSTEM, inherited by every file and folder made
// inside it, and nobody else.
// The access list is protected, so nothing comes in from the parent folder.
// Nobody else can plant or change a file in such a folder. Not copyable: the
// attributes point into the object itself.
class PrivateFolderSecurity {
 public:
  explicit PrivateFolderSecurity(FolderUsers users = FolderUsers::MakerAndAdministrators);
  PrivateFolderSecurity(const PrivateFolderSecurity&) = delete;
  PrivateFolderSecurity& operator=(const PrivateFolderSecurity&) = delete;

  // For CreateDirectoryA; null when the descriptor could not be built.
  SECURITY_ATTRIBUTES* Attributes() { return valid_ ? &attributes_ : nullptr; }

 private:
  std::vector<std::vector<uint8_t>> sids_;
  std::vector<uint8_t> acl_;
  SECURITY_DESCRIPTOR descriptor_ = {};
  SECURITY_ATTRIBUTES attributes_ = {};
  bool valid_ = false;
};

// Full path of the module's file (at most 260 characters); `module` null means
// the program itself. Empty on failure.
std::string ModuleFileName(HMODULE module = nullptr);

// Sets an environment variable of the process (inherited by the programs that
// it starts). Returns true on success.
bool SetEnvironmentText(const char* name, const std::string& value);

// The value of an environment variable of the process; empty when unset.
std::string EnvironmentText(const char* name);

}  // namespace qv
