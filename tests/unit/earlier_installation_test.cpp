// An installation over an earlier one: the version decision, what the new
// uninstall.dat carries forward from the earlier one (by the uninstaller's
// own plan of the earlier file), and the earlier version's files that the new
// package no longer has.
#include "actions/earlier_installation.h"

#include <gtest/gtest.h>

#include "config_test_files.h"
#include "platform/ini_file.h"

namespace qv {
namespace {

const std::string kInstall = "C:\\Program Files\\My App\\";
const std::string kPrograms = "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\";
const std::string kOldGroup = kPrograms + "My App 1\\";
const std::string kNewGroup = kPrograms + "My App\\";
const std::string kDesktopLink = "C:\\Users\\ann\\Desktop\\My App.lnk";
const std::string kRegistry = "6|2147483649|Software\\MyApp|Path";
const std::string kPrefs = "5|C:\\Users\\ann\\AppData\\Roaming\\MyApp\\prefs.ini";
const std::string kAssociation = "10|qvt|MyApp.exe";

UninstallFolders Folders() {
  UninstallFolders folders;
  folders.installFolder = kInstall;
  folders.uninstallerFile = kInstall + "Uninstall.exe";
  folders.desktopFolder = "C:\\Users\\ann\\Desktop";
  folders.linkFolders = {"C:\\Users\\ann\\Desktop\\", kPrograms, kPrograms + "Startup\\"};
  folders.programsFolders = {kPrograms};
  folders.copyFolders = {"C:\\Users\\ann\\"};
  folders.systemFolders = {"C:\\Windows\\", "C:\\Program Files\\",  "C:\\Users\\ann\\", "C:\\Users\\ann\\Desktop\\",
                           kPrograms,       kPrograms + "Startup\\"};
  folders.windowsFolder = "C:\\Windows\\";
  folders.systemFolder = "C:\\Windows\\system32\\";
  folders.programFilesFolders = {"C:\\Program Files\\"};
  return folders;
}

// Version 1: its own start-menu group, a desktop link, a start-menu link in a
// subfolder of the group, a registry value, a copied file in the profile and
// one in the installation folder, an association; a plug-in folder.
UninstallData Earlier() {
  UninstallData data;
  data.progDir = kInstall;
  data.progExe = "MyApp.exe";
  data.guid = "{GUID-1}";
  data.progLink = "My App";
  data.startMenu = kOldGroup;
  data.desktopIcon = kDesktopLink;
  data.startMenuLinks[0] = kOldGroup + "My App.lnk";
  data.startMenuLinks[3] = kOldGroup + "Homepage.url";
  data.files = {"MyApp.exe", "old.dll", "docs\\manual.txt", "plugins\\x\\a.dll", "uninstall.dat", "Uninstall.exe"};
  data.folders = {"docs\\", "plugins\\", "plugins\\x\\"};
  data.taskRecords = {"1|" + kOldGroup + "Docs\\Manual.lnk", kRegistry, kPrefs, kAssociation,
                      "5|" + kInstall + "docs\\copy.txt"};
  return data;
}

// Version 2 as its uninstall.dat is after the installer wrote it: another
// start-menu group, the same desktop link, registry value and copied file,
// no old.dll and no plug-ins, a new help file.
UninstallData Now() {
  UninstallData data;
  data.progDir = kInstall;
  data.progExe = "MyApp.exe";
  data.guid = "{GUID-1}";
  data.progLink = "My App";
  data.startMenu = kNewGroup;
  data.desktopIcon = kDesktopLink;
  data.startMenuLinks[0] = kNewGroup + "My App.lnk";
  data.files = {"myapp.EXE", "docs\\manual.txt", "help.chm", "uninstall.dat", "Uninstall.exe"};
  data.folders = {"docs\\"};
  data.taskRecords = {kRegistry, "5|" + kInstall + "docs\\copy.txt"};
  return data;
}

using Lines = std::vector<std::string>;

TEST(EarlierInstallation, VersionDecisions) {
  struct Case {
    const char* installing;
    const char* installed;
    bool noDowngrade, allowDowngrade;
    VersionDecision decision;
  } cases[] = {
      {"2.0", "1.0", true, false, VersionDecision::kUpgrade},
      {"1.10", "1.9", true, false, VersionDecision::kUpgrade},
      {"1.0", "1.0.0", true, false, VersionDecision::kRepair},
      {"1.0", "1.0", false, true, VersionDecision::kRepair},
      {"1.0", "2.0", true, false, VersionDecision::kDowngradeRefused},
      {"1.0", "2.0", true, true, VersionDecision::kDowngradeAllowed},
      // Without Settings.NoDowngrade an older version installs as before.
      {"1.0", "2.0", false, false, VersionDecision::kDowngradeAllowed},
      {"1.0 beta", "1.0 rc", true, false, VersionDecision::kDowngradeRefused},
      // Nothing to compare: installed over it, never refused.
      {"", "2.0", true, false, VersionDecision::kVersionUnknown},
      {"1.0", "", true, false, VersionDecision::kVersionUnknown},
      {"1.0", "  ", true, false, VersionDecision::kVersionUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideVersion(c.installing, c.installed, c.noDowngrade, c.allowDowngrade), c.decision)
        << c.installing << " over " << c.installed << " " << c.noDowngrade << c.allowDowngrade;
  }
  EXPECT_EQ(VersionDecisionText(VersionDecision::kUpgrade, "1.0", "2.0", false), "upgrade from 1.0 to 2.0");
  EXPECT_EQ(VersionDecisionText(VersionDecision::kDowngradeAllowed, "2.0", "1.0", true),
            "downgrade from 2.0 to 1.0 allowed (/ALLOWDOWNGRADE)");
  EXPECT_EQ(VersionDecisionText(VersionDecision::kDowngradeAllowed, "2.0", "1.0", false),
            "downgrade from 2.0 to 1.0 allowed (Settings.NoDowngrade = 0)");
  EXPECT_EQ(NewerVersionMessage("A newer version ($Version) is installed; $Version stays.", "2.0"),
            "A newer version (2.0) is installed; 2.0 stays.");
}

TEST(EarlierInstallation, AnUpgradeCarriesForwardWhatOnlyTheEarlierOneRecorded) {
  const CarriedForward carried = CarryForward(Earlier(), Now(), Folders(), false);
  EXPECT_TRUE(carried.left.empty());
  EXPECT_EQ(carried.files, (Lines{"old.dll", "plugins\\x\\a.dll"}));
  EXPECT_EQ(carried.folders, (Lines{"plugins\\", "plugins\\x\\"}));
  // The earlier group first; the desktop link, the registry value and the
  // copied file in the folder are the new file's too.
  EXPECT_EQ(carried.records, (Lines{"11|" + kOldGroup, "1|" + kOldGroup + "Docs\\Manual.lnk", kPrefs, kAssociation,
                                    "1|" + kOldGroup + "My App.lnk", "1|" + kOldGroup + "Homepage.url"}));
  EXPECT_EQ(carried.droppedFiles, (Lines{kInstall + "old.dll", kInstall + "plugins\\x\\a.dll"}));
  EXPECT_EQ(carried.droppedFolders, (Lines{kInstall + "plugins\\x\\", kInstall + "plugins\\"}));
}

TEST(EarlierInstallation, ARepairCarriesNothing) {
  UninstallData now = Earlier();
  // The same things, spelt differently.
  now.files[0] = "MYAPP.exe";
  now.taskRecords[1] = "6|2147483649|SOFTWARE\\myapp|path";
  now.taskRecords[2] = "5|C:\\Users\\ann\\AppData\\Roaming\\\\MyApp\\prefs.ini";
  const CarriedForward carried = CarryForward(Earlier(), now, Folders(), false);
  EXPECT_EQ(carried.files, Lines{});
  EXPECT_EQ(carried.folders, Lines{});
  EXPECT_EQ(carried.records, Lines{});
  EXPECT_EQ(carried.droppedFiles, Lines{});
  EXPECT_EQ(carried.droppedFolders, Lines{});
}

// A file the new package dropped but a copy task of the new installation
// wrote again stays; without the new lists nothing is known to be dropped.
TEST(EarlierInstallation, NothingIsDroppedThatTheNewInstallationWrote) {
  UninstallData now = Now();
  now.taskRecords.push_back("5|" + kInstall + "OLD.dll");
  CarriedForward carried = CarryForward(Earlier(), now, Folders(), false);
  EXPECT_EQ(carried.droppedFiles, Lines{kInstall + "plugins\\x\\a.dll"});

  now = Now();
  now.files.clear();
  now.folders.clear();
  carried = CarryForward(Earlier(), now, Folders(), false);
  EXPECT_EQ(carried.files.size(), Earlier().files.size());
  EXPECT_EQ(carried.droppedFiles, Lines{});
  EXPECT_EQ(carried.droppedFolders, Lines{});
}

// The earlier file may be somebody else's: in the restricted mode only what
// lies inside the installation folder and the earlier group is carried, and
// the rest is named with its reason.
TEST(EarlierInstallation, TheRestrictedModeCarriesOnlyWhatItWouldRemove) {
  const CarriedForward carried = CarryForward(Earlier(), Now(), Folders(), true);
  EXPECT_EQ(carried.files, (Lines{"old.dll", "plugins\\x\\a.dll"}));
  EXPECT_EQ(carried.records, (Lines{"11|" + kOldGroup, "1|" + kOldGroup + "Docs\\Manual.lnk",
                                    "1|" + kOldGroup + "My App.lnk", "1|" + kOldGroup + "Homepage.url"}));
  Lines left;
  for (const RefusedEntry& entry : carried.left) left.push_back(entry.what);
  EXPECT_EQ(left, (Lines{kAssociation, kPrefs, kRegistry, kDesktopLink}));
}

// What the uninstaller would refuse of the earlier file is not carried, and
// nothing of a file whose ProgDir names another folder.
TEST(EarlierInstallation, HostileEntriesAreNotCarried) {
  UninstallData earlier = Earlier();
  earlier.files = {"..\\evil.txt", "C:\\Windows\\win.ini", "a/../../b.txt", "old.dll"};
  earlier.folders = {"..\\", "plugins\\"};
  earlier.taskRecords = {"5|C:\\Windows\\system32\\x.dll", "1|C:\\Users\\ann\\Desktop\\..\\..\\x.lnk",
                         "11|C:\\Users\\ann\\Desktop\\", "6|2147483648|.txt|", "nonsense"};
  earlier.startMenu = kPrograms;
  earlier.desktopIcon = "C:\\Windows\\x.lnk";
  CarriedForward carried = CarryForward(earlier, Now(), Folders(), false);
  EXPECT_EQ(carried.files, Lines{"old.dll"});
  EXPECT_EQ(carried.folders, Lines{"plugins\\"});
  EXPECT_EQ(carried.records, Lines{});
  EXPECT_EQ(carried.droppedFiles, Lines{kInstall + "old.dll"});

  earlier = Earlier();
  earlier.progDir = "C:\\Program Files\\Other\\";
  carried = CarryForward(earlier, Now(), Folders(), false);
  EXPECT_EQ(carried.files, Lines{});
  EXPECT_EQ(carried.records, Lines{});
  EXPECT_EQ(carried.droppedFiles, Lines{});
  ASSERT_EQ(carried.left.size(), 1u);
  EXPECT_EQ(carried.left[0].what, "C:\\Program Files\\Other\\");
}

// The carried entries go after the new file's own, with the counts raised;
// the uninstaller's reader reads them all back.
TEST(EarlierInstallation, WritesTheCarriedEntriesAfterTheNewOnes) {
  testing::ScratchFolder scratch;
  const std::string path =
      scratch.Write("uninstall.dat",
                    "[Settings]\r\nBuilder = qvbuild\r\nFiles = 2\r\nFolders = 1\r\nProgDir = C:\\App\\\r\n"
                    "[Files]\r\nFile1 = a.exe\r\nFile2 = uninstall.dat\r\n[Folders]\r\nFolder1 = docs\\\r\n"
                    "[UserTask]\r\nNumber = 1\r\nTask1 = 0|C:\\D\\a.lnk\r\n");
  PreferenceFile ini;
  ini.OpenIniFile(path);
  UninstallData now;
  ASSERT_TRUE(ReadUninstallData(ini, &now));
  ini.CloseIniFile();
  CarriedForward carried;
  carried.files = {"old.dll"};
  carried.folders = {"plugins\\", "plugins\\x\\"};
  carried.records = {"11|C:\\M\\Old\\", "1|C:\\M\\Old\\a.lnk"};
  WriteCarriedForward(ini, path, now, carried);

  ini.OpenIniFile(path);
  UninstallData read;
  ASSERT_TRUE(ReadUninstallData(ini, &read));
  EXPECT_EQ(read.files, (Lines{"a.exe", "uninstall.dat", "old.dll"}));
  EXPECT_EQ(read.folders, (Lines{"docs\\", "plugins\\", "plugins\\x\\"}));
  EXPECT_EQ(read.taskRecords, (Lines{"0|C:\\D\\a.lnk", "11|C:\\M\\Old\\", "1|C:\\M\\Old\\a.lnk"}));
}

}  // namespace
}  // namespace qv
