/*
 * Checks InstallFolderProblem against a fixed set of system folders: a folder is accepted exactly
 * when the returned text is empty, and on failure that text is printed to say why. The table
 * covers forms that are not full drive or share paths, relative parts, forbidden characters,
 * reserved names, overlong names, and the system, program, user, temporary and current folders
 * themselves.
 */
#include "setup/install_folder_check.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_system_folders.h"

namespace qv {
namespace {

TEST(InstallFolderCheck, RefusesWhatAnUnattendedRunMustNotInstallInto) {
  testing::FakeSystemFolders system = testing::FakeSystemFolders::Typical();
  // With the eight characters of "C:\Apps\" in front, this makes a path of 248 characters, which
  // must be refused.
  const std::string longName(240, 'a');
  struct Case {
    std::string folder;
    bool accepted;
  } cases[] = {
      {"C:\\Program Files\\Demo", true},
      {"C:\\Program Files\\Demo\\", true},
      {"d:\\Apps\\Demo 2.1", true},
      {"\\\\server\\share\\Demo", true},
      {"C:\\Work\\Demo", true},  // below the current folder is fine
      {"", false},
      {"Demo", false},
      {"C:Demo", false},
      {"\\Demo", false},
      {"\\\\?\\C:\\Demo", false},
      {"\\\\server\\share", false},
      {"C:\\", false},
      {"C:\\Apps\\..\\Windows", false},
      {"C:\\Apps\\.\\Demo", false},
      {"C:\\Apps\\De|mo", false},
      {"C:\\Apps\\De\"mo", false},
      {"C:\\Apps\\Demo:stream", false},
      {"C:\\Apps/Demo", false},
      {"C:\\Apps\\Demo.", false},
      {"C:\\Apps\\NUL", false},
      {"C:\\Apps\\" + longName, false},
      {"C:\\WINDOWS", false},
      {"c:\\windows\\", false},
      {"C:\\WINDOWS\\Demo", false},
      {"C:\\WINDOWS\\system32", false},
      {"C:\\Program Files", false},
      {"C:\\Program Files\\", false},
      {"C:\\Users\\ann\\Desktop", false},
      {"C:\\Users\\ann\\Documents\\", false},
      {"C:\\Users\\ann", false},
      {"C:\\Temp", false},
      {"C:\\Work", false},  // the current folder
      {"C:\\Work\\", false},
  };
  // Every case is checked before the test ends, with the refusal text printed beside the folder on
  // failure.
  for (const Case& c : cases) {
    const std::string problem = InstallFolderProblem(c.folder, system);
    EXPECT_EQ(problem.empty(), c.accepted) << c.folder << ": " << problem;
  }
}

}  // namespace
}  // namespace qv
