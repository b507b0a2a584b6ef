#pragma once
// Removing files, folders and registry entries for the uninstaller, by
// identity and through handles. uninstall.dat and the folders around it may
// have been written by somebody else, and a name can lie about what it is: an
// 8.3 short name, "/" for "\", a symbolic link, a junction, or a link that
// Wine shows as a plain file. So every object is opened first, without
// following a link at its end; the opened handle is asked for its final path
// (what the object really is), that path is checked by the caller's rule, and
// the object is deleted through that same handle, so that nothing can be
// swapped in between. A reparse point (link, junction) is never deleted: its
// deletion could reach what it points to. Windows builds only
// (removal_win.cpp); which objects a removal may touch is decided by the
// caller's rules (actions/uninstall_safety.h).
#include <cstdint>
#include <functional>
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
  Refused,             // a link or junction, or its final path breaks the rule: not touched
};

// Decides on an object's final path ("C:\..." without "\\?\", no trailing
// "\") whether it may be removed.
using FinalPathRule = std::function<bool(const std::string& finalPath)>;

// The final path of what `path` names, opened without following a link at
// its end (through folder links on the way, as the system resolves them);
// empty when it cannot be opened. A path on a network share keeps its UNC
// form, which no folder rule accepts.
std::string FinalPathOf(const std::string& path);

// True when `path` names a reparse point (a symbolic link or junction).
bool IsReparsePoint(const std::string& path);

// The bytes of the file, read through a handle whose final path `allowed`
// accepted, up to `limit` bytes; false when it cannot be opened, is a reparse
// point or a folder, breaks the rule, or is larger than `limit`.
bool ReadCheckedFile(const std::string& path, const FinalPathRule& allowed, size_t limit, std::string* bytes);

// Deletes the file (a read-only one too) after `allowed` accepted its final
// path. A file that is held open is scheduled for deletion at the next
// restart where the system allows it. `check` (may be empty) is given the
// file's bytes, read through the same handle, and may refuse the deletion.
RemovalResult RemoveFile(const std::string& path, const FinalPathRule& allowed,
                         const std::function<bool(const std::string& bytes)>& check = {});

// Removes the folder when it is empty, after `allowed` accepted its final path.
RemovalResult RemoveEmptyFolder(const std::string& folder, const FinalPathRule& allowed);

// Deletes everything inside `folder`, user files included: files, then
// folders depth first. Each entry is opened and must be, by its final path, a
// direct child of the folder it was listed in; links and junctions are left
// alone (and so is the folder that holds them). The files named in `keep`
// (full paths) stay, and so do the folders that hold them: the uninstaller
// that is still running, a program that runs after the removal. Counts what
// could not be removed (scheduled at restart in `scheduled`, others, links
// included, in `failed`).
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

// True when the key exists (and can be read).
bool RegistryKeyExists(RegistryRoot root, const std::string& keyPath);
// The value, never the key. Missing counts as removed.
bool DeleteRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName);
// The key with its subkeys. Missing counts as removed.
bool DeleteRegistryKey(RegistryRoot root, const std::string& keyPath);
// The key when it holds neither values nor subkeys (a key the installation
// created for its value; one that holds anything else stays).
void DeleteRegistryKeyIfEmpty(RegistryRoot root, const std::string& keyPath);

}  // namespace qv
