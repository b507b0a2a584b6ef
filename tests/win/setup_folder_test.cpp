// Creating and removing the setup folder on the real file system.
#include "platform/setup_folder_win.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/admin_login.h"
#include "platform/file.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// Counts the fallback's calls; the login may run an action of the test.
class CountingLogin : public LoginFallback {
 public:
  // An administrator value other than zero makes IsAdministrator report true; an empty onLogin
  // leaves the login as a pure counter.
  explicit CountingLogin(int administrator, std::function<void()> onLogin = {})
      : administrator_(administrator), onLogin_(std::move(onLogin)) {}
  // Each call is counted, so a test can check that the fallback asked about the role exactly as
  // often as its case expects.
  bool IsAdministrator() override {
    ++administratorCalls;
    return administrator_ != 0;
  }
  // The count is raised before the action runs; in CreateFallback the action may create the
  // missing parent, which is what lets a second attempt after the login succeed.
  void AdministratorLogin() override {
    ++loginCalls;
    if (onLogin_) onLogin_();
  }
  int administratorCalls = 0;
  int loginCalls = 0;

 private:
  int administrator_;
  std::function<void()> onLogin_;
};

// Every test gets its own folder under the temp folder, named by process id and test name, so
// parallel runs and the cases of one parameterised test never share files.
class SetupFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      // A parameterised name such as "FollowsTheFallbackOrder/Created" would otherwise name a
      // folder inside a parent that does not exist, and CreateDirectoryA would fail.
      if (c == '/') c = '_';  // parameterised test names hold "/"
    }
    base_ = TempFolderLongForm() + "qv_setup_folder_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    ASSERT_TRUE(CreateDirectoryA(base_.c_str(), nullptr));
    // The backslash is added only after the folder exists; from here on every path is built by
    // appending a name, and DeleteTree relies on the trailing separator when it appends "*".
    base_ += "\\";
  }
  void TearDown() override { DeleteTree(base_); }

  // Removes a whole tree depth first; attributes are reset to normal so that read-only or hidden
  // entries left by a test can still be deleted. Any failure is ignored, since this only tidies
  // up.
  static void DeleteTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA((folder + "*").c_str(), &entry));
    if (find) {
      do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          DeleteTree(path + "\\");
        } else {
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(find.Get(), &entry));
    }
    // The search handle is released before RemoveDirectoryA so that no handle into the folder
    // remains open.
    find.Reset();
    RemoveDirectoryA(folder.c_str());
  }

  // A failed ASSERT here ends only this helper, not the calling test, as gtest's fatal assertions
  // return from the function they are in.
  static void MakeFile(const std::string& path, const char* text = "x") {
    File file;
    ASSERT_TRUE(file.Open(path, FileOpen::CreateAlwaysShareRead)) << path;
    ASSERT_TRUE(file.Write(text, std::char_traits<char>::length(text)));
  }

  std::string base_;
};

// One row of the creation fallback: the starting state (parent present, role, whether the login
// creates the parent) and the expected result with the count of each call.
struct CreateCase {
  const char* name;
  bool parentExists;
  int administrator;
  bool loginMakesParent;
  bool created;
  int administratorCalls, loginCalls, copyErrors;
};

class CreateFallback : public SetupFolderTest, public testing::WithParamInterface<CreateCase> {};

// The setup folder lies one level below a parent that may be missing, and only the last level is
// created, so a missing parent makes the first attempt fail.
TEST_P(CreateFallback, FollowsTheFallbackOrder) {
  const CreateCase& c = GetParam();
  const std::string parent = base_ + "parent\\";
  const std::string folder = parent + "{GUID}\\";
  if (c.parentExists) {
    ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
  }
  CountingLogin login(c.administrator, [&] {
    if (c.loginMakesParent) CreateDirectoryA(parent.c_str(), nullptr);
  });
  int copyErrors = 0;
  // The callback counts copy errors. Example: "OthersLogInAndSucceed" starts without the parent,
  // asks the role once, logs in once, the login creates the parent, and the retry creates the
  // folder with no error.
  EXPECT_EQ(CreateSetupFolder(folder, login, [&] { ++copyErrors; }), c.created);
  EXPECT_EQ(FolderExists(folder), c.created);
  EXPECT_EQ(login.administratorCalls, c.administratorCalls);
  EXPECT_EQ(login.loginCalls, c.loginCalls);
  EXPECT_EQ(copyErrors, c.copyErrors);
}

// The generator names each instance by its row's name, which is where the "/" handled in SetUp
// comes from.
INSTANTIATE_TEST_SUITE_P(
    SetupFolder, CreateFallback,
    testing::Values(CreateCase{"Created", true, 0, false, true, 0, 0, 0},
                    CreateCase{"AdministratorGetsTheErrorAtOnce", false, 1, false, false, 1, 0, 1},
                    CreateCase{"OthersLogInAndFailAgain", false, 0, false, false, 1, 1, 1},
                    CreateCase{"OthersLogInAndSucceed", false, 0, true, true, 1, 1, 0}),
    [](const testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

TEST_F(SetupFolderTest, OnlyTheLastLevelIsCreatedAfterCuttingTrailingBlanksAndSlashes) {
  // Trailing backslash, blank, tab, slash and backslash are all cut from the end; a path made only
  // of separators and blanks becomes empty.
  EXPECT_EQ(FolderPathForCreate("C:\\Temp\\{G}\\ \t/\\"), "C:\\Temp\\{G}");
  EXPECT_EQ(FolderPathForCreate("\\/ "), "");
  CountingLogin login(1);
  int copyErrors = 0;
  // The administrator login makes the first call succeed; the second finds the folder already
  // there, fails, and as the administrator case in CreateFallback shows, reports its error at
  // once, so copyErrors ends at 1.
  EXPECT_TRUE(CreateSetupFolder(base_ + "made\\ /", login, [&] { ++copyErrors; }));
  EXPECT_TRUE(FolderExists(base_ + "made"));
  // An existing folder is not created again: that is a failure like any other.
  EXPECT_FALSE(CreateSetupFolder(base_ + "made\\", login, [&] { ++copyErrors; }));
  EXPECT_EQ(copyErrors, 1);
}

using Sid = std::vector<uint8_t>;

// The buffer starts at the largest SID size and is cut to the real one, so two SIDs compare equal
// as byte vectors. EXPECT is used because an ASSERT cannot stand in a function that returns a
// value.
Sid WellKnown(WELL_KNOWN_SID_TYPE type) {
  Sid sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
  sid.resize(size);
  return sid;
}

// Copies exactly GetLengthSid bytes, the SID's own length.
Sid Copy(PSID sid) {
  const uint8_t* bytes = static_cast<const uint8_t*>(sid);
  return Sid(bytes, bytes + GetLengthSid(sid));
}

// One allowing entry of an access list as the system reports it.
struct AllowEntry {
  Sid sid;
  ACCESS_MASK mask;
  BYTE flags;
};

// read tells whether an access list was obtained at all; with read false the other fields stay at
// their defaults.
struct FolderAccess {
  bool read = false;
  bool isProtected = false;
  std::vector<AllowEntry> allowed;
  int others = 0;  // entries of any other type (denying ones, for instance)
};

// On failure, or when the path has no access list, the result comes back with read false and no
// entries. The entries point into the descriptor, so each SID is copied before LocalFree releases
// it.
FolderAccess AccessOf(const std::string& path) {
  FolderAccess access;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return access;
  }
  access.read = dacl != nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    access.isProtected = (control & SE_DACL_PROTECTED) != 0;
  }
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      ++access.others;
      continue;
    }
    const ACCESS_ALLOWED_ACE* allow = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    // SidStart is the first DWORD of the SID stored inside the entry; the cast only drops the
    // const that Copy's parameter does not take.
    access.allowed.push_back({Copy(const_cast<DWORD*>(&allow->SidStart)), allow->Mask, header->AceFlags});
  }
  LocalFree(descriptor);
  return access;
}

// Gives Everyone full access to `folder`, inherited by what is made inside.
bool OpenToEveryone(const std::string& folder) {
  Sid everyone = WellKnown(WinWorldSid);
  EXPLICIT_ACCESSA entry = {};
  entry.grfAccessPermissions = FILE_ALL_ACCESS;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.ptstrName = reinterpret_cast<LPSTR>(everyone.data());
  PACL acl = nullptr;
  if (SetEntriesInAclA(1, &entry, nullptr, &acl) != ERROR_SUCCESS) return false;
  const DWORD result = SetNamedSecurityInfoA(const_cast<char*>(folder.c_str()), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
  LocalFree(acl);
  return result == ERROR_SUCCESS;
}

// SIDs are compared byte for byte, which works because WellKnown and Copy both keep exactly the
// SID's length.
bool Holds(const FolderAccess& access, const Sid& sid) {
  return std::any_of(access.allowed.begin(), access.allowed.end(),
                     [&](const AllowEntry& entry) { return entry.sid == sid; });
}

// The user's SIDs plus Administrators and LocalSystem; a well-known SID already among the user's
// is not added twice.
std::vector<Sid> ExpectedAccounts() {
  std::vector<Sid> expected = CurrentUserSids();
  for (WELL_KNOWN_SID_TYPE type : {WinBuiltinAdministratorsSid, WinLocalSystemSid}) {
    Sid sid = WellKnown(type);
    if (std::find(expected.begin(), expected.end(), sid) == expected.end()) expected.push_back(sid);
  }
  return expected;
}

// The allowing entries of `access` are exactly the expected accounts, each
// with full access passed on to files and folders.
void ExpectExactlyTheAccounts(const FolderAccess& access, const std::vector<Sid>& expected) {
  EXPECT_TRUE(access.isProtected) << "the list takes entries from the parent";
  EXPECT_EQ(access.others, 0);
  std::vector<Sid> seen;
  for (const AllowEntry& entry : access.allowed) {
    EXPECT_NE(std::find(expected.begin(), expected.end(), entry.sid), expected.end()) << "an unexpected account";
    EXPECT_EQ(entry.mask & FILE_ALL_ACCESS, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
    EXPECT_EQ(entry.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    seen.push_back(entry.sid);
  }
  for (const Sid& sid : expected) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), sid), seen.end()) << "an account is missing";
  }
  EXPECT_EQ(access.allowed.size(), expected.size());
}

// The same reading as AccessOf, but from a descriptor held in memory, which this function does not
// free; an absent or null list leaves read false.
FolderAccess AccessOfDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  FolderAccess access;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || dacl == nullptr) return access;
  access.read = true;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision)) access.isProtected = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      ++access.others;
      continue;
    }
    const ACCESS_ALLOWED_ACE* allow = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    access.allowed.push_back({Copy(const_cast<DWORD*>(&allow->SidStart)), allow->Mask, header->AceFlags});
  }
  return access;
}

// At least three accounts: the user's own SID besides the two well-known ones.
TEST(PrivateFolderSecurityTest, ListsOnlyTheUserTheAdministratorsAndSystem) {
  const std::vector<Sid> expected = ExpectedAccounts();
  ASSERT_GE(expected.size(), 3u);
  PrivateFolderSecurity security;
  SECURITY_ATTRIBUTES* attributes = security.Attributes();
  ASSERT_NE(attributes, nullptr);
  // The attributes must not make the folder handle inheritable by child processes.
  EXPECT_FALSE(attributes->bInheritHandle);
  ASSERT_TRUE(IsValidSecurityDescriptor(attributes->lpSecurityDescriptor));
  const FolderAccess access = AccessOfDescriptor(attributes->lpSecurityDescriptor);
  ASSERT_TRUE(access.read);
  ExpectExactlyTheAccounts(access, expected);
}

// Whether the file system keeps an access list as it was given (protection
// included). Wine keeps only what its file modes can say.
bool KeepsAccessLists(const std::string& folder) {
  PrivateFolderSecurity security;
  if (!CreateDirectoryA(folder.c_str(), security.Attributes())) return false;
  const bool kept = AccessOf(folder).isProtected;
  RemoveDirectoryA(folder.c_str());
  return kept;
}

TEST_F(SetupFolderTest, OnlyTheUserTheAdministratorsAndSystemMayUseTheFolder) {
  // The parent lets everybody in, and says so to what is made inside it.
  ASSERT_TRUE(OpenToEveryone(base_));
  const Sid everyone = WellKnown(WinWorldSid);
  ASSERT_TRUE(Holds(AccessOf(base_), everyone)) << "the test could not open its folder to everybody";
  // An ordinary folder made there is open to everybody: what the setup
  // folder must not be.
  ASSERT_TRUE(CreateDirectoryA((base_ + "ordinary").c_str(), nullptr));
  ASSERT_TRUE(Holds(AccessOf(base_ + "ordinary"), everyone));
  // Systems that rewrite access lists only get the weaker checks below; the line in the log shows
  // which kind ran.
  const bool keeps = KeepsAccessLists(base_ + "probe");
  std::printf("this system %s access lists as given\n", keeps ? "keeps" : "does not keep");

  const std::string folder = base_ + "{PRIVATE}\\";
  CountingLogin login(1);
  int copyErrors = 0;
  ASSERT_TRUE(CreateSetupFolder(folder, login, [&] { ++copyErrors; }));
  EXPECT_EQ(copyErrors, 0);

  const std::vector<Sid> expected = ExpectedAccounts();
  const FolderAccess access = AccessOf(folder);
  ASSERT_TRUE(access.read);
  // What every system shows: nobody but the expected accounts, and the
  // maker among them.
  EXPECT_FALSE(Holds(access, everyone));
  EXPECT_FALSE(Holds(access, WellKnown(WinBuiltinUsersSid)));
  EXPECT_FALSE(Holds(access, WellKnown(WinAuthenticatedUserSid)));
  for (const AllowEntry& entry : access.allowed) {
    EXPECT_NE(std::find(expected.begin(), expected.end(), entry.sid), expected.end()) << "an unexpected account";
  }
  // The first of CurrentUserSids is the one the folder's maker must hold.
  EXPECT_TRUE(Holds(access, CurrentUserSids().front()));
  if (keeps) ExpectExactlyTheAccounts(access, expected);

  // The user can still use it: the setup files go in and come out again.
  MakeFile(folder + "setup.ini");
  if (keeps) {
    const FolderAccess file = AccessOf(folder + "setup.ini");
    EXPECT_FALSE(Holds(file, everyone));
    EXPECT_TRUE(Holds(file, CurrentUserSids().front()));
  }
  // Removal must still work with the restricted list, since the user is among the allowed
  // accounts.
  RemoveSetupFolder(folder);
  EXPECT_FALSE(FolderExists(folder));
}

// The hidden file is removed too, so removal does not skip files by attribute.
TEST_F(SetupFolderTest, RemovingDeletesTheFilesAndTheFolder) {
  const std::string folder = base_ + "{A}\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  MakeFile(folder + "setup.ini");
  MakeFile(folder + "no_extension");
  MakeFile(folder + "hidden.txt");
  SetFileAttributesA((folder + "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  RemoveSetupFolder(folder);
  EXPECT_FALSE(FolderExists(folder));
}

// Removal deletes only the plain files it can delete at the top level; the subfolder, the
// read-only file and the held file remain, so the folder itself cannot go either.
TEST_F(SetupFolderTest, RemovingLeavesSubfoldersAndFilesTheSystemKeeps) {
  const std::string folder = base_ + "{B}";  // also without the trailing "\"
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
  MakeFile(folder + "\\sub\\inner.txt");
  MakeFile(folder + "\\gone.txt");
  MakeFile(folder + "\\readonly.txt");
  MakeFile(folder + "\\held.txt");
  ASSERT_TRUE(SetFileAttributesA((folder + "\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  // Open without delete sharing: the system refuses to delete it.
  UniqueFileHandle held(CreateFileA((folder + "\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The handle stays open until the end of the test, across RemoveSetupFolder.
  ASSERT_TRUE(held);

  RemoveSetupFolder(folder);
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_FALSE(FileExists(folder + "\\gone.txt"));
  EXPECT_TRUE(FileExists(folder + "\\sub\\inner.txt"));  // subfolders are not entered
  EXPECT_TRUE(FileExists(folder + "\\readonly.txt"));    // attributes are not changed
  EXPECT_EQ(GetFileAttributesA((folder + "\\readonly.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(FileExists(folder + "\\held.txt"));
}

// Symbolic links need a privilege on Windows and file-system support under
// Wine; without them there is nothing a link could lead the removal to.
bool MakeLink(const std::string& link, const std::string& target, bool folder) {
  const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // unprivileged create where allowed
  if (CreateSymbolicLinkA(link.c_str(), target.c_str(), flags)) return true;
  // A second try without the additional flag, for systems that refuse it.
  return CreateSymbolicLinkA(link.c_str(), target.c_str(), folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) != 0;
}

// Targets outside the setup folder must survive both a link inside it and a setup folder path that
// is itself a link.
TEST_F(SetupFolderTest, RemovingFollowsNoLinks) {
  const std::string outside = base_ + "outside\\";
  ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
  MakeFile(outside + "precious.txt");
  MakeFile(base_ + "precious-file.txt");

  // Links inside the setup folder, to a folder and to a file outside it.
  const std::string folder = base_ + "{LINKS}\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  MakeFile(folder + "setup.ini");
  // Wine 8 reports success for links that it does not make at all.
  if (!MakeLink(folder + "to-folder", base_ + "outside", true) ||
      !MakeLink(folder + "to-file.txt", base_ + "precious-file.txt", false) ||
      !FileExists(folder + "to-folder\\precious.txt") || !FileExists(folder + "to-file.txt")) {
    // Skipped rather than failed, since the checks below mean nothing when the links lead nowhere.
    GTEST_SKIP() << "this system makes no symbolic link that leads anywhere (" << GetLastError() << ")";
  }
  RemoveSetupFolder(folder);
  EXPECT_TRUE(FileExists(outside + "precious.txt"));
  EXPECT_TRUE(FileExists(base_ + "precious-file.txt"));
  EXPECT_FALSE(FileExists(folder + "setup.ini"));

  // The setup folder's own path made a link to another folder: nothing
  // behind it is deleted.
  const std::string linked = base_ + "{LINKED}";
  ASSERT_TRUE(MakeLink(linked, base_ + "outside", true));
  // The trailing separator makes the path go through the link; the folder it leads to must keep
  // its file.
  RemoveSetupFolder(linked + "\\");
  EXPECT_TRUE(FileExists(outside + "precious.txt"));
}

// An empty path, a missing folder and a path that names a file all return without deleting
// anything.
TEST_F(SetupFolderTest, RemovingNothingIsHarmless) {
  MakeFile(base_ + "keep.txt");
  RemoveSetupFolder("");
  RemoveSetupFolder(base_ + "{missing}\\");
  RemoveSetupFolder(base_ + "keep.txt");  // a file, not a folder
  EXPECT_TRUE(FileExists(base_ + "keep.txt"));
}

}  // namespace
}  // namespace qv
