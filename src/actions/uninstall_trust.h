#pragma once
// How far the uninstaller trusts what it finds. It deletes with its user's
// rights, often an administrator's, as uninstall.dat describes; that file,
// Uninstall.exe and the folders above them may lie where other accounts can
// write (an installation under the common application-data folder, a folder
// a user made). When anybody but the Administrators, SYSTEM, the system's
// installer service and the user who runs the uninstaller can change one of
// them, the file may have been written by an attacker, and the uninstaller
// removes in a restricted mode: only what lies inside the installation
// folder, its own uninstall entry and previous-installation key, and links in
// the program's own start-menu group; no programs, no registry records, no
// copied files elsewhere.
//
// What counts as a change depends on the object:
// - uninstall.dat and Uninstall.exe: writing, appending, deleting, or
//   changing their access list or owner;
// - the installation folder: besides those, adding or deleting entries;
// - each folder above it: deleting or renaming entries, deleting it, or
//   changing its access list or owner. Adding a subfolder is no change here
//   (a drive's root lets every user make folders), as a new entry cannot
//   take the place of the installation folder.
// An owner outside the trusted accounts can always change the access list,
// and a descriptor that cannot be read counts as writable by others.
#include <string>
#include <vector>

#include "platform/object_security.h"

namespace qv {

enum class TrustedRole { File, InstallationFolder, FolderAbove };

struct CheckedObject {
  std::string path;
  TrustedRole role = TrustedRole::File;
};

// uninstall.dat, the uninstaller, the installation folder and every folder
// above it up to the drive's root, for the installation folder
// `installFolder` (a final path, "C:\..." with or without its trailing "\").
std::vector<CheckedObject> ObjectsToTrust(const std::string& installFolder, const std::string& uninstallerName);

// Who besides the trusted accounts and `userSid` may change the object:
// a SID, "everybody" (no access list), "unknown" (unreadable); empty when
// nobody may.
std::string OtherWriter(const ObjectSecurity& security, TrustedRole role, const std::string& userSid);

struct UninstallTrust {
  bool restricted = false;
  std::string reason;  // "<path>: can be changed by <who>" when restricted
};

// The decision over every object; `read` gives each object's security.
UninstallTrust DecideUninstallTrust(const std::vector<CheckedObject>& objects,
                                    const std::vector<ObjectSecurity>& securities, const std::string& userSid);

}  // namespace qv
