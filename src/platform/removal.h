#pragma once
// Removing files, folders and registry entries for the uninstaller, without
// ever following a link: a symbolic link or junction is removed as the link
// itself, and nothing behind it is entered. Windows builds only
// (removal_win.cpp); which paths may be removed at all is decided before these
// are called (actions/uninstall_safety.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_strings.h"

namespace qv {

enum class RemovalResult {
  Removed,             // it is gone
  Missing,             // there was nothing to remove
  Kept,                // a folder that is not empty stays
  ScheduledAtRestart,  // held open: the system deletes it at the next restart
  Failed,              // it stays (held open where the system cannot schedule, no rights)
  Refused,             // a folder on the way is a link or junction: not touched
};

// True when a folder strictly between `base` and `path` is a link or junction
// (a reparse point): then `path` is not the place its name says.
bool CrossesLink(const std::string& path, const std::string& base);

// Deletes the file (a read-only one too). A file that is held open is
// scheduled for deletion at the next restart where the system allows it.
// `base`: the folder the path was checked against (see CrossesLink).
RemovalResult RemoveFile(const std::string& path, const std::string& base);

// Removes the folder when it is empty; a link or junction is removed as the
// link itself.
RemovalResult RemoveEmptyFolder(const std::string& folder, const std::string& base);

// Deletes everything inside `folder`, user files included: files, folders
// depth first, links and junctions as links. The files named in `keep` (full
// paths) stay, and so do the folders that hold them: the uninstaller that is
// still running, a program that runs after the removal. Counts what could not
// be removed (scheduled at restart counts in `scheduled`, others in `failed`).
struct ContentRemoval {
  uint32_t scheduled = 0;
  uint32_t failed = 0;
};
ContentRemoval RemoveFolderContents(const std::string& folder, const std::vector<std::string>& keep);

// True when this process may delete the file `path` (it opens it for
// deletion, shared, and closes it again; nothing is changed). False for a
// missing file too. Asked before a removal to learn whether it needs rights
// the user lacks.
bool MayDelete(const std::string& path);

// The value, never the key. Missing counts as removed.
bool DeleteRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName);
// The key with its subkeys. Missing counts as removed.
bool DeleteRegistryKey(RegistryRoot root, const std::string& keyPath);
// The key when it holds neither values nor subkeys (a key the installation
// created for its value; one that holds anything else stays).
void DeleteRegistryKeyIfEmpty(RegistryRoot root, const std::string& keyPath);

}  // namespace qv
