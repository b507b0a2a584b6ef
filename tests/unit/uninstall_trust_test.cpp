// Whether others can change an installation's uninstall.dat, its uninstaller
// or the folders around them: the access lists as the system reports them,
// and the decision that puts the uninstaller into its restricted mode.
#include "actions/uninstall_trust.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// SIDs for the current user, a second user and well-known groups and service accounts. The tests
// pass kUser as the current user, so another SID that is found holding change rights is the one
// reported.
const char kUser[] = "S-1-5-21-1-2-3-1001";
const char kOther[] = "S-1-5-21-1-2-3-1002";
const char kEveryone[] = "S-1-1-0";
const char kUsers[] = "S-1-5-32-545";
const char kAuthenticated[] = "S-1-5-11";
const char kSystem[] = "S-1-5-18";
const char kAdministrators[] = "S-1-5-32-544";
const char kInstallerService[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Access masks used in the grants. kAddFile and kAddSubfolder are single rights, so the cases can
// show which of them alone makes a folder count as changeable in a given role.
constexpr uint32_t kFullControl = 0x1f01ff;
constexpr uint32_t kReadExecute = 0x1200a9;
constexpr uint32_t kModify = 0x1301bf;
constexpr uint32_t kAddSubfolder = 0x0004;
constexpr uint32_t kAddFile = 0x0002;
constexpr uint32_t kWriteDac = 0x40000;

// Builds a readable descriptor with the given owner and grants and leaves noAccessList unset. A
// default ObjectSecurity, as on the next lines, is the unreadable case.
ObjectSecurity Security(const std::string& owner, std::vector<AccessGrant> grants) {
  ObjectSecurity security;
  security.readable = true;
  security.owner = owner;
  security.grants = std::move(grants);
  return security;
}

// The same right is judged by the role of the object. Authenticated Users adding a subfolder to a
// folder above is accepted. Users adding files or subfolders to the installation folder is
// reported.
TEST(UninstallTrust, WhoElseMayChangeAnObject) {
  const ObjectSecurity usual =
      Security(kUser, {{kSystem, kFullControl}, {kUser, kFullControl}, {kEveryone, kReadExecute}});
  ObjectSecurity unreadable;
  ObjectSecurity noList = Security(kAdministrators, {});
  noList.noAccessList = true;
  struct Case {
    const char* name;
    ObjectSecurity security;
    TrustedRole role;
    std::string otherWriter;
  } cases[] = {
      {"made as usual", usual, TrustedRole::File, ""},
      {"made as usual, the folder", usual, TrustedRole::InstallationFolder, ""},
      {"the system's own accounts",
       Security(kInstallerService, {{kInstallerService, kFullControl},
                                    {kAdministrators, kFullControl},
                                    {kSystem, kFullControl},
                                    {kUsers, kReadExecute}}),
       TrustedRole::InstallationFolder, ""},
      // Wine reports a host folder with o+w as Everyone with write rights.
      {"everyone may write", Security(kUser, {{kUser, kFullControl}, {kEveryone, 0x1301ff}}),
       TrustedRole::InstallationFolder, kEveryone},
      {"users may add files (common application data)", Security(kAdministrators, {{kUsers, kAddFile | kAddSubfolder}}),
       TrustedRole::InstallationFolder, kUsers},
      {"users may add a subfolder to a folder above (a drive's root)",
       Security(kSystem, {{kAdministrators, kFullControl}, {kAuthenticated, kAddSubfolder}}), TrustedRole::FolderAbove,
       ""},
      {"users may modify a folder above", Security(kSystem, {{kAuthenticated, kModify}}), TrustedRole::FolderAbove,
       kAuthenticated},
      {"another user may change the access list of the file", Security(kUser, {{kOther, kReadExecute | kWriteDac}}),
       TrustedRole::File, kOther},
      {"owned by another user", Security(kOther, {{kUser, kFullControl}}), TrustedRole::File, kOther},
      {"an entry of a kind that is not read", Security(kUser, {{"?", 0x10000000}}), TrustedRole::FolderAbove, "?"},
      {"no access list at all", noList, TrustedRole::File, "everybody"},
      {"unreadable", unreadable, TrustedRole::FolderAbove, "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty result means no one else may change the object. Otherwise the result is the
    // offending SID, or "everybody" when there is no access list, or "unknown" when the descriptor
    // could not be read.
    EXPECT_EQ(OtherWriter(c.security, c.role, kUser), c.otherWriter);
  }
}

TEST(UninstallTrust, EveryFolderUpToTheRootIsChecked) {
  // The list starts with uninstall.dat in lower case, whatever the uninstaller is called, then the
  // uninstaller, then each folder from the installation folder up to the drive root, each ending
  // in a backslash.
  const std::vector<CheckedObject> objects = ObjectsToTrust("C:\\ProgramData\\Vendor\\App", "Uninstall.exe");
  std::vector<std::string> paths;
  for (const CheckedObject& object : objects) paths.push_back(object.path);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "C:\\ProgramData\\Vendor\\App\\uninstall.dat", "C:\\ProgramData\\Vendor\\App\\Uninstall.exe",
                       "C:\\ProgramData\\Vendor\\App\\", "C:\\ProgramData\\Vendor\\", "C:\\ProgramData\\", "C:\\"}));
  // The installation folder gets its own role, and the root, at the end of the list, is judged as
  // a folder above.
  EXPECT_EQ(objects[2].role, TrustedRole::InstallationFolder);
  EXPECT_EQ(objects[5].role, TrustedRole::FolderAbove);

  const ObjectSecurity usual = Security(kUser, {{kUser, kFullControl}});
  // Descriptors pair with objects by index, so securities[i] describes objects[i].
  std::vector<ObjectSecurity> securities(objects.size(), usual);
  UninstallTrust trust = DecideUninstallTrust(objects, securities, kUser);
  EXPECT_FALSE(trust.restricted);
  // One writable folder anywhere above is enough.
  securities[4] = Security(kUser, {{kEveryone, kFullControl}});
  trust = DecideUninstallTrust(objects, securities, kUser);
  EXPECT_TRUE(trust.restricted);
  // The reason joins the path of the object that failed and the SID that OtherWriter found.
  EXPECT_EQ(trust.reason, "C:\\ProgramData\\: can be changed by S-1-1-0");
  // A descriptor missing for an object counts as unreadable.
  securities.pop_back();
  // Restoring the folder leaves the missing root descriptor as the only cause for the restricted
  // mode.
  securities[4] = usual;
  EXPECT_TRUE(DecideUninstallTrust(objects, securities, kUser).restricted);
  // Without the user's own SID nothing the user owns is trusted.
  EXPECT_TRUE(DecideUninstallTrust(objects, std::vector<ObjectSecurity>(objects.size(), usual), "").restricted);
}

}  // namespace
}  // namespace qv
