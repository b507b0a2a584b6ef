// Creating and removing the setup folder on the real file system.
#include "driver/setup_folder_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "package/admin_login.h"
#include "platform/file.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// Counts the fallback's calls; the login may run an action of the test.
class CountingLogin : public LoginFallback {
 public:
  explicit CountingLogin(int administrator, std::function<void()> onLogin = {})
      : administrator_(administrator), onLogin_(std::move(onLogin)) {}
  int IsAdministrator() override {
    ++administratorCalls;
    return administrator_;
  }
  int AdministratorLogin() override {
    ++loginCalls;
    if (onLogin_) onLogin_();
    return 0;
  }
  int administratorCalls = 0;
  int loginCalls = 0;

 private:
  int administrator_;
  std::function<void()> onLogin_;
};

class SetupFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names hold "/"
    }
    base_ = TempFolderLongForm() + "qv_setup_folder_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    ASSERT_TRUE(CreateDirectoryA(base_.c_str(), nullptr));
    base_ += "\\";
  }
  void TearDown() override { DeleteTree(base_); }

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
    find.Reset();
    RemoveDirectoryA(folder.c_str());
  }

  static void MakeFile(const std::string& path, const char* text = "x") {
    File file;
    ASSERT_TRUE(file.Open(path, FileOpen::CreateAlwaysShareRead)) << path;
    ASSERT_TRUE(file.Write(text, std::char_traits<char>::length(text)));
  }

  std::string base_;
};

struct CreateCase {
  const char* name;
  bool parentExists;
  int administrator;
  bool loginMakesParent;
  bool created;
  int administratorCalls, loginCalls, copyErrors;
};

class CreateFallback : public SetupFolderTest, public testing::WithParamInterface<CreateCase> {};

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
  EXPECT_EQ(CreateSetupFolder(folder, login, [&] { ++copyErrors; }), c.created);
  EXPECT_EQ(FolderExists(folder), c.created);
  EXPECT_EQ(login.administratorCalls, c.administratorCalls);
  EXPECT_EQ(login.loginCalls, c.loginCalls);
  EXPECT_EQ(copyErrors, c.copyErrors);
}

INSTANTIATE_TEST_SUITE_P(
    SetupFolder, CreateFallback,
    testing::Values(CreateCase{"Created", true, 0, false, true, 0, 0, 0},
                    CreateCase{"AdministratorGetsTheErrorAtOnce", false, 1, false, false, 1, 0, 1},
                    CreateCase{"OthersLogInAndFailAgain", false, 0, false, false, 1, 1, 1},
                    CreateCase{"OthersLogInAndSucceed", false, 0, true, true, 1, 1, 0}),
    [](const testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

TEST_F(SetupFolderTest, OnlyTheLastLevelIsCreatedAfterCuttingTrailingBlanksAndSlashes) {
  EXPECT_EQ(FolderPathForCreate("C:\\Temp\\{G}\\ \t/\\"), "C:\\Temp\\{G}");
  EXPECT_EQ(FolderPathForCreate("\\/ "), "");
  CountingLogin login(1);
  int copyErrors = 0;
  EXPECT_TRUE(CreateSetupFolder(base_ + "made\\ /", login, [&] { ++copyErrors; }));
  EXPECT_TRUE(FolderExists(base_ + "made"));
  // An existing folder is not created again: that is a failure like any other.
  EXPECT_FALSE(CreateSetupFolder(base_ + "made\\", login, [&] { ++copyErrors; }));
  EXPECT_EQ(copyErrors, 1);
}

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

TEST_F(SetupFolderTest, RemovingNothingIsHarmless) {
  MakeFile(base_ + "keep.txt");
  RemoveSetupFolder("");
  RemoveSetupFolder(base_ + "{missing}\\");
  RemoveSetupFolder(base_ + "keep.txt");  // a file, not a folder
  EXPECT_TRUE(FileExists(base_ + "keep.txt"));
}

}  // namespace
}  // namespace qv
