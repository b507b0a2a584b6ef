/*
 * Decides whether the uninstaller runs in the restricted mode by reading the security of the
 * uninstall data file, the uninstaller, the installation folder and each folder above it.
 * ObjectsToTrust lists these objects in a fixed order, and the caller reads one ObjectSecurity per
 * object in that same order. DecideUninstallTrust pairs the two lists by index and asks
 * OtherWriter about each object. The first object that an untrusted account can change decides the
 * result.
 */
#include "actions/uninstall_trust.h"

#include <cstdint>

#include "base/path.h"
#include "setup/uninstall_dat_keys.h"

namespace qv {
namespace {

// Access rights as the system numbers them.
constexpr uint32_t kWriteData = 0x0002;   // a file's data; a folder: add a file
constexpr uint32_t kAppendData = 0x0004;  // a file's data; a folder: add a subfolder
constexpr uint32_t kDeleteChild = 0x0040;
constexpr uint32_t kDelete = 0x00010000;
constexpr uint32_t kWriteDac = 0x00040000;
constexpr uint32_t kWriteOwner = 0x00080000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kMaximumAllowed = 0x02000000;

// For folders above, only deleting entries or the folder itself and changing its access list or
// owner count; writing and appending, which add entries, are left out.
constexpr uint32_t kChangesAbove = kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll | kMaximumAllowed;
constexpr uint32_t kChangesItem = kChangesAbove | kWriteData | kAppendData | kGenericWrite;

// SYSTEM, the Administrators and the installer service of the system.
const char* const kTrustedSids[] = {
    "S-1-5-18",
    "S-1-5-32-544",
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
};

bool IsTrusted(const std::string& sid, const std::string& userSid) {
  // An empty userSid matches nothing, so only the fixed accounts are trusted.
  if (!userSid.empty() && sid == userSid) return true;
  for (const char* trusted : kTrustedSids) {
    if (sid == trusted) return true;
  }
  return false;
}

}  // namespace

std::vector<CheckedObject> ObjectsToTrust(const std::string& installFolder, const std::string& uninstallerName) {
  const std::string folder = AddBackslash(installFolder);
  std::vector<CheckedObject> objects = {{folder + kUninstallDatFileName, TrustedRole::File},
                                        {folder + uninstallerName, TrustedRole::File},
                                        {folder, TrustedRole::InstallationFolder}};
  // "C:\a\b\" gives "C:\a\" and "C:\"; nothing above a drive's root.
  std::string above = folder.substr(0, folder.size() - 1);
  for (size_t slash = above.rfind('\\'); slash != std::string::npos && slash >= 2; slash = above.rfind('\\')) {
    above.resize(slash);
    objects.push_back({above + "\\", TrustedRole::FolderAbove});
  }
  return objects;
}

std::string OtherWriter(const ObjectSecurity& security, TrustedRole role, const std::string& userSid) {
  // The coarsest checks come first: an unreadable descriptor, then no access list, then an
  // untrusted owner, all before any grant is read.
  if (!security.readable) return "unknown";
  if (security.noAccessList) return "everybody";
  if (!IsTrusted(security.owner, userSid)) return security.owner;
  const uint32_t changes = role == TrustedRole::FolderAbove ? kChangesAbove : kChangesItem;
  for (const AccessGrant& grant : security.grants) {
    // Only a grant holding a right from the role's mask counts, so a read-only grant to anyone
    // keeps the object trusted.
    if ((grant.mask & changes) != 0 && !IsTrusted(grant.sid, userSid)) return grant.sid;
  }
  return std::string();
}

UninstallTrust DecideUninstallTrust(const std::vector<CheckedObject>& objects,
                                    const std::vector<ObjectSecurity>& securities, const std::string& userSid) {
  UninstallTrust trust;
  for (size_t i = 0; i < objects.size(); ++i) {
    // An object with no matching security entry counts as "unknown", so a list that is too short
    // restricts.
    const std::string who =
        i < securities.size() ? OtherWriter(securities[i], objects[i].role, userSid) : std::string("unknown");
    if (who.empty()) continue;
    trust.restricted = true;
    // For example, "C:\App\" with an unreadable descriptor gives "C:\App\: can be changed by
    // unknown".
    trust.reason = objects[i].path + ": can be changed by " + who;
    return trust;
  }
  return trust;
}

}  // namespace qv
