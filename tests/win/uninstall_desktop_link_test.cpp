// The uninstaller's step for a desktop link that uninstall.dat does not
// record (a later installation into the same folder declined the icon): on
// real links under Wine, only a link into the installation folder goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "actions/shell_link.h"
#include "actions_test_support.h"
#include "driver/uninstall_removal_win.h"

namespace qv {
namespace {

TEST(UninstallDesktopLink, GoesOnlyWhenItPointsIntoTheInstallationFolder) {
  test::ScratchFolder scratch;
  const std::string install = scratch.Path() + "install\\";
  const std::string desktop = scratch.Path() + "desktop\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(desktop.c_str(), nullptr));
  struct Case {
    const char* link;
    std::string target;  // empty: no link file at all
    bool removed;
  } cases[] = {
      {"Into.lnk", install + "Program.exe", true},
      // The installation folder's name as a prefix of another folder's.
      {"Beside.lnk", scratch.Path() + "install2\\Program.exe", false},
      {"Elsewhere.lnk", scratch.Path() + "other\\Program.exe", false},
      {"Out again.lnk", install + "..\\other\\Program.exe", false},
      {"Missing.lnk", "", false},
  };
  UninstallPlan plan;
  for (const Case& c : cases) {
    if (!c.target.empty()) {
      ASSERT_TRUE(CreateShellLink(c.target, desktop + c.link, "", "", SW_SHOWNORMAL, "", 0, kIconOfTarget, 0));
      ASSERT_TRUE(test::Exists(desktop + c.link)) << c.link;
    }
    UninstallStep step;
    step.kind = UninstallStepKind::DeleteLinkToInstallation;
    step.path = desktop + c.link;
    step.recorded = false;
    plan.steps.push_back(step);
  }
  UninstallFolders folders;
  folders.installFolder = FinalFolder(install);
  folders.linkFolders = {FinalFolder(desktop)};
  const UninstallOutcome outcome = CarryOutPlan(plan, folders, std::string(), {});
  for (const Case& c : cases) {
    EXPECT_EQ(test::Exists(desktop + c.link), !c.removed && !c.target.empty()) << c.link;
  }
  EXPECT_EQ(outcome.refused, 0u);
  EXPECT_EQ(outcome.remaining, 0u) << "a link that stays on purpose is nothing left over";
}

}  // namespace
}  // namespace qv
