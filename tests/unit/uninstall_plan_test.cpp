// The uninstaller's portable core: the records of uninstall.dat, the safety
// rules for every path it would delete, and the order of removal.
#include "actions/uninstall_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "actions/uninstall_data.h"
#include "actions/uninstall_record.h"
#include "config_test_files.h"
#include "platform/ini_file.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {
namespace {

// These are the folders the plan is given. linkFolders are the desktops and Programs folders where
// links may be removed. copyFolders are the profile and ProgramData roots for copied files.
// systemFolders are never emptied or removed.
UninstallFolders TestFolders() {
  UninstallFolders folders;
  folders.installFolder = "C:\\Program Files\\My App\\";
  folders.uninstallerFile = "C:\\Program Files\\My App\\Uninstall.exe";
  // Given without a trailing backslash, so the plan has to cope with both forms.
  folders.desktopFolder = "C:\\Users\\ann\\Desktop";
  folders.linkFolders = {"C:\\Users\\ann\\Desktop\\",
                         "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\",
                         "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\",
                         "C:\\Users\\Public\\Desktop\\", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"};
  folders.programsFolders = {"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\",
                             "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"};
  folders.copyFolders = {"C:\\Users\\ann\\", "C:\\ProgramData\\"};
  folders.systemFolders = {"C:\\Windows\\",
                           "C:\\Program Files\\",
                           "C:\\Program Files (x86)\\",
                           "C:\\Users\\ann\\",
                           "C:\\Users\\ann\\Desktop\\",
                           "C:\\Users\\ann\\Documents\\",
                           "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\",
                           "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\"};
  folders.windowsFolder = "C:\\Windows\\";
  folders.systemFolder = "C:\\Windows\\system32\\";
  folders.programFilesFolders = {"C:\\Program Files\\", "C:\\Program Files (x86)\\"};
  return folders;
}

// The program's own start-menu group inside the user's Programs folder.
const char kMenu[] = "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\My App\\";

// A record is a kind number, '|', then the fields for that kind. Kind 9 carries the system folder
// and then the file. Kind 11 names a start-menu group. Kinds 7, 8 and 12 give no record.
TEST(UninstallRecord, RecordsOfEveryKind) {
  struct Case {
    const char* text;
    bool valid;
    UninstallRecordKind kind;
    const char* path;
  } cases[] = {
      {"0|C:\\D\\a.lnk", true, UninstallRecordKind::DesktopLink, "C:\\D\\a.lnk"},
      {"1|C:\\M\\Tools\\b.lnk", true, UninstallRecordKind::StartMenuLink, "C:\\M\\Tools\\b.lnk"},
      {"2|C:\\D\\c.url", true, UninstallRecordKind::DesktopInternetLink, "C:\\D\\c.url"},
      {"3|C:\\M\\d.lnk", true, UninstallRecordKind::StartMenuInternetLink, "C:\\M\\d.lnk"},
      {"4|C:\\S\\e.lnk", true, UninstallRecordKind::StartupLink, "C:\\S\\e.lnk"},
      {"5|C:\\P\\f.dll", true, UninstallRecordKind::CopiedFile, "C:\\P\\f.dll"},
      {"9|C:\\Windows\\system32\\|C:\\P\\g.dll", true, UninstallRecordKind::Component, "C:\\P\\g.dll"},
      {"7|C:\\x", false, {}, ""},  // a kind that leaves no record
      {"8|a|b|c", false, {}, ""},
      {"11|C:\\M\\Old\\", true, UninstallRecordKind::StartMenuGroup, "C:\\M\\Old\\"},
      {"12|C:\\x", false, {}, ""},
      {"11|", false, {}, ""},
      {"-1|C:\\x", false, {}, ""},
      {" 1|C:\\x", false, {}, ""},       // records are written without blanks
      {"1", false, {}, ""},              // no field
      {"1|", false, {}, ""},             // empty path
      {"1|C:\\a|C:\\b", false, {}, ""},  // a field too many
      {"", false, {}, ""},
      {"99999999999|C:\\x", false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // nullopt covers every malformed form in the table: blanks, a missing, empty or extra field,
    // an unknown kind, and a number too large to be a kind.
    const std::optional<UninstallRecord> record = ParseUninstallRecord(c.text);
    ASSERT_EQ(record.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(record->kind, c.kind);
    EXPECT_EQ(record->path, c.path);
  }
  const std::optional<UninstallRecord> component = ParseUninstallRecord("9|C:\\Windows\\system32\\|C:\\P\\g.dll");
  ASSERT_TRUE(component);
  // The system folder of kind 9 is kept apart from the path, for the unregister step.
  EXPECT_EQ(component->systemFolder, "C:\\Windows\\system32\\");
}

// Roots are recorded as unsigned 32-bit numbers. 2147483649 is 0x80000001, and sign-extending
// those 32 bits gives 0xFFFFFFFF80000001.
TEST(UninstallRecord, RegistryRootsAreSignExtendedAndOnlyUserAndMachineAccepted) {
  EXPECT_EQ(PredefinedKeyHandleValue(2147483649u), static_cast<int64_t>(0xFFFFFFFF80000001ull));
  EXPECT_EQ(PredefinedKeyHandleValue(2147483650u), static_cast<int64_t>(0xFFFFFFFF80000002ull));
  // The unsigned value itself, zero-extended, is no handle of a 64-bit program.
  EXPECT_FALSE(RegistryRootOfHandleValue(0x80000001ll));
  struct Case {
    const char* text;
    bool valid;
    RegistryRoot root;
  } cases[] = {
      {"6|2147483649|Software\\MyApp|Path", true, RegistryRoot::CurrentUser},
      {"6|2147483650|Software\\MyApp|Path", true, RegistryRoot::LocalMachine},
      {"6|2147483649|Software\\MyApp|", true, RegistryRoot::CurrentUser},  // the default value
      {"6|2147483648|.txt|", false, {}},                                   // HKEY_CLASSES_ROOT
      {"6|2147483651|.DEFAULT\\Software|x", false, {}},                    // HKEY_USERS
      {"6|-2147483647|Software\\MyApp|Path", false, {}},                   // recorded unsigned only
      {"6|4294967297|Software\\MyApp|Path", false, {}},                    // beyond 32 bits
      {"6|2147483649||Path", false, {}},                                   // no key
      {"6|2147483649|\\Software|Path", false, {}},                         // rooted key path
      {"6|2147483649|Software\\MyApp", false, {}},                         // no value name field
      {"6|2147483649|Software|a|b", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<UninstallRecord> record = ParseUninstallRecord(c.text);
    ASSERT_EQ(record.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(record->root, c.root);
    }
  }
  // A record of kind 6 splits into key path and value name.
  const std::optional<UninstallRecord> record = ParseUninstallRecord("6|2147483649|Software\\MyApp|Path");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->keyPath, "Software\\MyApp");
  EXPECT_EQ(record->valueName, "Path");
}

// Kind 10 pairs an extension with a bare program name. A path in the program name, an empty
// extension, or an extension with a backslash makes the record invalid.
TEST(UninstallRecord, AssociationNamesAFileAndAnExtension) {
  const std::optional<UninstallRecord> record = ParseUninstallRecord("10|qvt|MyApp.exe");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->extension, "qvt");
  EXPECT_EQ(record->programName, "MyApp.exe");
  EXPECT_FALSE(ParseUninstallRecord("10|qvt|C:\\P\\MyApp.exe"));
  EXPECT_FALSE(ParseUninstallRecord("10||MyApp.exe"));
  EXPECT_FALSE(ParseUninstallRecord("10|a\\b|MyApp.exe"));
}

// A plain full path is a drive letter, ':' and '\', followed by names. A name must not be "." or
// "..", must not turn into ".." when Windows trims it, must not name a stream or a device, and
// must not end in a dot. Doubled separators, forward slashes and a 300-character name are refused
// too.
TEST(UninstallSafety, PlainFullPaths) {
  struct Case {
    const char* path;
    bool plain;
  } cases[] = {
      {"C:\\", true},
      {"C:\\App\\a.txt", true},
      {"d:\\App\\", true},
      {"C:App\\a.txt", false},              // drive-relative
      {"\\App\\a.txt", false},              // rooted on the current drive
      {"\\\\server\\share\\a.txt", false},  // UNC
      {"\\\\?\\C:\\a.txt", false},
      {"C:\\App\\..\\Windows\\a.dll", false},
      {"C:\\App\\. .\\a", false},  // Windows trims it to ".."
      {"C:\\App\\a.txt:stream", false},
      {"C:\\App\\nul.txt", false},
      {"C:\\App\\a.txt.", false},
      {"C:\\App\\\\a.txt", false},
      {"C:/App/a.txt", false},  // a "/" in place of ":\"
      {"1:\\a", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsPlainFullPath(c.path), c.plain);
  }
  EXPECT_FALSE(IsPlainFullPath("C:\\" + std::string(300, 'a')));
}

// For paths that start with a drive letter and ':', NormalizedFullPath turns '/' into '\' and
// folds doubled separators. Other paths, such as UNC ones, come back unchanged.
TEST(UninstallSafety, PathsAsWindowsReadsThem) {
  struct Case {
    const char* path;
    const char* normalized;
  } cases[] = {
      {"C:\\Program Files\\\\My App\\", "C:\\Program Files\\My App\\"},  // a macro's "\" then "\name"
      {"C:/Program Files//My App/a.txt", "C:\\Program Files\\My App\\a.txt"},
      {"C:\\\\a", "C:\\a"},
      {"\\\\server\\share\\a", "\\\\server\\share\\a"},  // no drive: unchanged, and refused later
      {"C:a\\\\b", "C:a\\b"},                            // still drive-relative
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(NormalizedFullPath(c.path), c.normalized);
  }
  // Normalizing does not make a UNC or drive-relative path acceptable; IsPlainFullPath still
  // refuses both.
  EXPECT_FALSE(IsPlainFullPath(NormalizedFullPath("\\\\server\\share\\a")));
  EXPECT_FALSE(IsPlainFullPath(NormalizedFullPath("C:a\\\\b")));
}

// ProtectedFolderReason is non-empty for folders that must never be emptied. These are drive
// roots, any listed system folder (ignoring case and the trailing backslash), folders that hold
// one, and empty, relative or UNC paths. An ordinary install folder passes, with or without its
// backslash.
TEST(UninstallSafety, InstallationFoldersThatAreNeverEmptied) {
  const UninstallFolders folders = TestFolders();
  struct Case {
    const char* folder;
    bool protectedFolder;
  } cases[] = {
      {"C:\\Program Files\\My App\\", false},
      {"C:\\Program Files\\My App", false},
      {"C:\\Tools\\", false},
      {"C:\\", true},
      {"D:\\", true},
      {"C:\\Program Files\\", true},  // a setup.ini without a program folder name
      {"c:\\program files", true},
      {"C:\\Windows\\", true},
      {"C:\\Users\\", true},  // holds a profile
      {"C:\\Users\\ann\\Desktop", true},
      {"C:\\Users\\ann\\Documents\\", true},
      {"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\", true},
      {"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\", true},
      {"", true},
      {"Program Files\\My App\\", true},
      {"\\\\server\\share\\App\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // An empty reason means the folder may be emptied.
    EXPECT_EQ(!ProtectedFolderReason(c.folder, folders.systemFolders).empty(), c.protectedFolder);
  }
}

// Each path goes through three checks. An installed file must lie strictly inside the install
// folder; the folder itself and a sibling that only shares its name prefix do not count. A link
// must be a .lnk or .url file in a link folder. A copied file may lie under the profile,
// ProgramData or the install folder. None of the checks lets through "..", streams, UNC paths,
// relative paths, another user's folders or the Windows folder.
TEST(UninstallSafety, WhatEachKindOfPathMayRemove) {
  const UninstallFolders folders = TestFolders();
  struct Case {
    const char* path;
    bool installed, link, copied;
  } cases[] = {
      {"C:\\Program Files\\My App\\a.exe", true, false, true},
      {"c:\\program files\\my app\\Sub\\b.lnk", true, false, true},
      {"C:\\Program Files\\My App", false, false, false},  // the folder itself
      {"C:\\Program Files\\My App Extra\\a.exe", false, false, false},
      {"C:\\Program Files\\Other\\a.exe", false, false, false},  // another program's folder
      {"C:\\Program Files\\My App\\..\\Other\\a.exe", false, false, false},
      {"C:\\Users\\ann\\Desktop\\My App.lnk", false, true, true},
      {"C:\\Users\\ann\\Desktop\\Site.URL", false, true, true},
      {"C:\\Users\\ann\\Desktop\\notes.txt", false, false, true},
      {"C:\\Users\\Public\\Desktop\\My App.lnk", false, true, false},
      {"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\My App\\Tools\\V.lnk", false, true,
       true},
      {"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\My App\\..\\..\\x.lnk", false,
       false, false},
      {"C:\\Users\\ann\\AppData\\Roaming\\MyApp\\prefs.ini", false, false, true},
      {"C:\\ProgramData\\MyApp\\shared.dat", false, false, true},
      {"C:\\Windows\\system32\\drivers\\etc\\hosts", false, false, false},
      {"C:\\Windows\\My App.lnk", false, false, false},
      {"C:\\Users\\bob\\Desktop\\My App.lnk", false, false, false},
      {"C:\\Users\\ann\\Desktop\\My App.lnk:evil", false, false, false},
      {"\\\\server\\share\\My App.lnk", false, false, false},
      {"relative\\file.txt", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MayRemoveInstalled(c.path, folders), c.installed);
    EXPECT_EQ(MayRemoveLink(c.path, folders), c.link);
    EXPECT_EQ(MayRemoveCopiedFile(c.path, folders), c.copied);
  }
}

// InstalledPath joins a relative name to the folder, keeping a trailing backslash for folder
// names. It returns "" for any name that climbs out, is absolute, rooted or UNC, has a colon,
// names a device, ends in a dot, is empty, or uses a doubled or forward slash.
TEST(UninstallSafety, InstalledNamesFollowTheExtractionRule) {
  const std::string folder = "C:\\App\\";
  EXPECT_EQ(InstalledPath("docs\\manual.txt", folder), "C:\\App\\docs\\manual.txt");
  EXPECT_EQ(InstalledPath("docs\\", folder), "C:\\App\\docs\\");
  for (const char* name : {"..\\x", "docs\\..\\..\\x", "C:\\x", "\\x", "\\\\srv\\s\\x", "a:b", "nul", "con.txt", "a.",
                           "", "docs\\\\x", "docs/x", "sub/../x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(InstalledPath(name, folder), "");
  }
}

// FoldersUpTo lists the folders between the file and the top folder, deepest first, without the
// top itself. A file directly in the top folder, or outside it, gives none.
TEST(UninstallSafety, FoldersAFileRemovalMayLeaveEmpty) {
  EXPECT_EQ(FoldersUpTo("C:\\M\\A\\B\\x.lnk", "C:\\M\\"), (std::vector<std::string>{"C:\\M\\A\\B\\", "C:\\M\\A\\"}));
  EXPECT_EQ(FoldersUpTo("C:\\M\\x.lnk", "C:\\M"), std::vector<std::string>{});
  EXPECT_EQ(FoldersUpTo("C:\\N\\A\\x.lnk", "C:\\M\\"), std::vector<std::string>{});
}

// A minimal uninstall.dat: three files relative to progDir, and two folders listed parent first,
// which the plan removes deepest first.
UninstallData BasicData() {
  UninstallData data;
  data.progDir = "C:\\Program Files\\My App\\";
  data.progExe = "MyApp.exe";
  data.guid = "{GUID-1}";
  data.progLink = "My App";
  data.startMenu = kMenu;
  data.files = {"MyApp.exe", "docs\\manual.txt", "uninstall.dat"};
  data.folders = {"docs\\", "docs\\img\\"};
  return data;
}

// The plan as short lines, one per step, to compare with a table.
std::vector<std::string> Describe(const UninstallPlan& plan) {
  std::vector<std::string> lines;
  for (const UninstallStep& step : plan.steps) {
    // One line per step kind; the prefix of the line tells the kinds apart.
    switch (step.kind) {
      case UninstallStepKind::RunProgram: lines.push_back("run " + step.path + " " + step.parameters); break;
      case UninstallStepKind::DeleteFile: lines.push_back("delete " + step.path); break;
      case UninstallStepKind::RemoveEmptyFolder: lines.push_back("rmdir " + step.path); break;
      case UninstallStepKind::RemoveFolderContents: lines.push_back("empty " + step.path); break;
      case UninstallStepKind::DeleteRegistryValue:
        lines.push_back(std::string(step.root == RegistryRoot::CurrentUser ? "HKCU" : "HKLM") + " value " +
                        step.keyPath + " " + step.valueName);
        break;
      case UninstallStepKind::DeleteRegistryKey:
        lines.push_back(std::string(step.root == RegistryRoot::CurrentUser ? "HKCU" : "HKLM") + " key " + step.keyPath);
        break;
      case UninstallStepKind::DeleteRegistryKeyIfEmpty:
        lines.push_back(std::string(step.root == RegistryRoot::CurrentUser ? "HKCU" : "HKLM") + " empty key " +
                        step.keyPath);
        break;
      case UninstallStepKind::UnregisterComponent:
        lines.push_back("unregister " + step.systemFolder + " " + step.path);
        break;
      case UninstallStepKind::RemoveAssociation:
        lines.push_back("unassociate " + step.extension + " " + step.programName);
        break;
      case UninstallStepKind::DeleteLinkToInstallation:
        // insideProgramGroup tells links in the program's start-menu group ("group link") from
        // links anywhere else ("link").
        lines.push_back((step.insideProgramGroup ? "group link " : "link ") + step.path);
        break;
      case UninstallStepKind::DeleteUninstallEntry:
        lines.push_back("HKLM entry " + step.keyPath + " naming " + step.path);
        break;
      case UninstallStepKind::DeletePreviousInstallationKey:
        lines.push_back("HKCU previous " + step.keyPath + " naming " + step.path);
        break;
    }
  }
  return lines;
}

// The full order is: the before program, the records newest first, the start-menu links and their
// folders, the desktop link, the uninstall entry and the earlier-installation key, the package's
// files, its folders deepest first, the install folder, and then the after program. The after
// program's file and folders are removed after it has run.
TEST(UninstallPlan, FullOrderOfRemoval) {
  UninstallData data = BasicData();
  const std::string menu = kMenu;
  data.startMenuLinks[0] = menu + "My App.lnk";
  data.startMenuLinks[5] = menu + "Uninstall.lnk";
  data.desktopIcon = "C:\\Users\\ann\\Desktop\\My App.lnk";
  data.beforeUninst = "before.exe";
  data.beforeParam = "-b";
  data.afterUninst = "tools\\after.exe";
  data.afterParam = "-a";
  data.taskRecords = {"1|" + menu + "Tools\\Viewer.lnk", "6|2147483649|Software\\MyApp|Path",
                      "9|C:\\Windows\\system32\\|C:\\Program Files\\My App\\comp.dll", "10|qvt|MyApp.exe",
                      "5|C:\\Users\\ann\\AppData\\Roaming\\MyApp\\prefs.ini"};
  // The third argument is deleteAll, off here; this call leaves out the restricted flag that a
  // later test passes.
  const UninstallPlan plan = PlanUninstall(data, TestFolders(), false);
  EXPECT_TRUE(plan.refused.empty());
  EXPECT_EQ(plan.protectedFolderReason, "");
  const std::vector<std::string> expected = {
      "run C:\\Program Files\\My App\\before.exe -b",
      // the records, last first
      "delete C:\\Users\\ann\\AppData\\Roaming\\MyApp\\prefs.ini",
      "unassociate qvt MyApp.exe",
      // regsvr32 from the system's own folder, while the file still exists
      "unregister C:\\Windows\\system32\\ C:\\Program Files\\My App\\comp.dll",
      "delete C:\\Program Files\\My App\\comp.dll",
      "HKCU value Software\\MyApp Path",
      "group link " + menu + "Tools\\Viewer.lnk",
      "rmdir " + menu + "Tools\\",
      "group link " + menu + "My App.lnk",
      "group link " + menu + "Uninstall.lnk",
      "rmdir " + menu,
      "link C:\\Users\\ann\\Desktop\\My App.lnk",
      "HKLM entry Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{GUID-1} naming C:\\Program "
      "Files\\My App\\Uninstall.exe",
      "HKCU previous SOFTWARE\\Quorvel\\{GUID-1} naming C:\\Program Files\\My App\\",
      "HKCU empty key SOFTWARE\\Quorvel",
      "delete C:\\Program Files\\My App\\MyApp.exe",
      "delete C:\\Program Files\\My App\\docs\\manual.txt",
      "delete C:\\Program Files\\My App\\uninstall.dat",
      "rmdir C:\\Program Files\\My App\\docs\\img\\",
      "rmdir C:\\Program Files\\My App\\docs\\",
      "rmdir C:\\Program Files\\My App\\",
      "run C:\\Program Files\\My App\\tools\\after.exe -a",
      "delete C:\\Program Files\\My App\\tools\\after.exe",
      "rmdir C:\\Program Files\\My App\\tools\\",
      "rmdir C:\\Program Files\\My App\\",
  };
  // The lists are compared whole, so a step out of order fails as surely as a missing one.
  EXPECT_EQ(Describe(plan), expected);
}

// A second installation into the same folder replaces uninstall.dat: when
// its user declined the desktop icon, the file records none, yet the first
// installation's link is there. It bears the program's link name, and goes
// when it points into the installation folder (the removal checks that).
TEST(UninstallPlan, AnUnrecordedDesktopLinkIsLookedForUnderTheProgramsLinkName) {
  const std::string desktop = "C:\\Users\\ann\\Desktop";
  const std::string lookedFor = "link " + desktop + "\\My App.lnk";
  struct Case {
    const char* name;
    std::string desktopIcon;
    std::string progLink;
    std::string desktopFolder;
    // Only the steps whose path contains "\Desktop\" are kept for the comparison.
    std::vector<std::string> desktopSteps;
  } cases[] = {
      {"none recorded", "", "My App", desktop, {lookedFor}},
      {"none recorded, folder with its backslash", "", "My App", desktop + "\\", {lookedFor}},
      {"recorded: that link alone", desktop + "\\Other.lnk", "My App", desktop, {"link " + desktop + "\\Other.lnk"}},
      {"no link name", "", "", desktop, {}},
      {"a link name with a path", "", "..\\..\\Windows\\win", desktop, {}},
      {"a link name that names a stream", "", "My App:x", desktop, {}},
      {"a device name", "", "NUL", desktop, {}},
      {"no desktop folder", "", "My App", "", {}},
  };
  // With the start menu cleared, the program's link name is looked up on the desktop. It adds
  // exactly one backslash whatever form the desktop folder has. A rejected name or a missing
  // desktop folder adds no step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UninstallData data = BasicData();
    data.startMenu.clear();
    data.desktopIcon = c.desktopIcon;
    data.progLink = c.progLink;
    UninstallFolders folders = TestFolders();
    folders.desktopFolder = c.desktopFolder;
    const UninstallPlan plan = PlanUninstall(data, folders, false);
    EXPECT_TRUE(plan.refused.empty()) << "a link that is only looked for is no damage when it cannot be";
    std::vector<std::string> desktopSteps;
    for (const std::string& line : Describe(plan)) {
      if (line.find("\\Desktop\\") != std::string::npos) desktopSteps.push_back(line);
    }
    EXPECT_EQ(desktopSteps, c.desktopSteps);
  }
}

// The after program is matched against the files regardless of case, so "TOOLS\After.exe" is not
// deleted with the other files. It is deleted only after the run step.
TEST(UninstallPlan, AnAfterProgramAmongThePackagesFilesIsDeletedOnlyAfterItRan) {
  for (const bool deleteAll : {false, true}) {
    SCOPED_TRACE(deleteAll);
    UninstallData data = BasicData();
    data.startMenu.clear();
    data.files = {"MyApp.exe", "TOOLS\\After.exe", "uninstall.dat"};
    data.folders = {"tools\\"};
    data.afterUninst = "tools\\after.exe";
    const UninstallPlan plan = PlanUninstall(data, TestFolders(), deleteAll);
    std::vector<std::string> expected = {
        // no desktop link recorded: the program's own, if it is there
        "link C:\\Users\\ann\\Desktop\\My App.lnk",
        "HKLM entry Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{GUID-1} naming C:\\Program "
        "Files\\My App\\Uninstall.exe",
        "HKCU previous SOFTWARE\\Quorvel\\{GUID-1} naming C:\\Program Files\\My App\\",
        "HKCU empty key SOFTWARE\\Quorvel",
        "delete C:\\Program Files\\My App\\MyApp.exe",
        "delete C:\\Program Files\\My App\\uninstall.dat",
    };
    // With deleteAll, the "empty" step comes after the package's files and before the folders are
    // removed.
    if (deleteAll) expected.push_back("empty C:\\Program Files\\My App\\");
    // The run line ends in a blank because afterParam is empty. The tools folder and the install
    // folder are tried once before the run and again after the program is deleted.
    for (const char* line :
         {"rmdir C:\\Program Files\\My App\\tools\\", "rmdir C:\\Program Files\\My App\\",
          "run C:\\Program Files\\My App\\tools\\after.exe ", "delete C:\\Program Files\\My App\\tools\\after.exe",
          "rmdir C:\\Program Files\\My App\\tools\\", "rmdir C:\\Program Files\\My App\\"}) {
      expected.push_back(line);
    }
    EXPECT_EQ(Describe(plan), expected);
  }
}

// The installer writes the paths as it built them: a folder macro ending in
// "\\" followed by "\\name" doubles the separator.
TEST(UninstallPlan, DoubledSeparatorsNameTheSamePlaces) {
  // Doubled separators in progDir, in the menu and in a record still match the plain forms, and
  // the steps come out with single separators.
  UninstallData data = BasicData();
  data.progDir = "C:\\Program Files\\\\My App\\";
  data.startMenu = "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\\\My App\\";
  data.startMenuLinks[0] = data.startMenu + "My App.lnk";
  data.taskRecords = {"5|C:\\Program Files\\\\My App\\docs\\copy.txt"};
  const UninstallPlan plan = PlanUninstall(data, TestFolders(), false);
  EXPECT_TRUE(plan.refused.empty());
  const std::vector<std::string> lines = Describe(plan);
  for (const char* expected : {"delete C:\\Program Files\\My App\\docs\\copy.txt",
                               "group link C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start "
                               "Menu\\Programs\\My App\\My App.lnk",
                               "rmdir C:\\Program Files\\My App\\"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
}

// deleteAll adds an "empty" step for the install folder, and the folder's own removal is still the
// last step.
TEST(UninstallPlan, DeleteAllEmptiesTheFolderButNeverAProtectedOne) {
  UninstallData data = BasicData();
  data.startMenu.clear();
  UninstallPlan plan = PlanUninstall(data, TestFolders(), true);
  std::vector<std::string> lines = Describe(plan);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "empty C:\\Program Files\\My App\\"), lines.end());
  EXPECT_EQ(lines.back(), "rmdir C:\\Program Files\\My App\\");

  // Installed into the root of Program Files: the package's own files go, the
  // folder is neither emptied nor removed.
  UninstallFolders root = TestFolders();
  root.installFolder = "C:\\Program Files\\";
  data.progDir = "C:\\Program Files\\";
  plan = PlanUninstall(data, root, true);
  lines = Describe(plan);
  // The reason names why the folder is spared, while the package's own files are still deleted.
  EXPECT_EQ(plan.protectedFolderReason, "a system folder");
  for (const std::string& line : lines) {
    EXPECT_NE(line.rfind("empty ", 0), 0u) << line;
    EXPECT_NE(line, "rmdir C:\\Program Files\\") << line;
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "delete C:\\Program Files\\MyApp.exe"), lines.end());
}

// A progDir that differs from the install folder produces no steps and exactly one refusal. The
// cases are a system folder, a path with "..", an empty one and a sibling. A difference only in
// case or in the trailing backslash still counts as the same folder.
TEST(UninstallPlan, ProgDirNamingAnotherFolderRemovesNothing) {
  for (const char* progDir : {"C:\\Windows\\", "C:\\Program Files\\My App\\..\\", "", "C:\\Program Files\\My App2\\"}) {
    SCOPED_TRACE(progDir);
    UninstallData data = BasicData();
    data.progDir = progDir;
    data.taskRecords = {"6|2147483649|Software\\MyApp|Path"};
    const UninstallPlan plan = PlanUninstall(data, TestFolders(), true);
    EXPECT_TRUE(plan.steps.empty());
    EXPECT_EQ(plan.refused.size(), 1u);
  }
  UninstallData data = BasicData();
  data.progDir = "c:\\program files\\my app";  // the same folder, written otherwise
  EXPECT_FALSE(PlanUninstall(data, TestFolders(), false).steps.empty());
}

// Each hostile entry is refused and counted, 17 in all. Only MyApp.exe, the docs folder and the
// install folder remain. With the GUID refused, the uninstall entry and the earlier-installation
// key are left alone.
TEST(UninstallPlan, HostileEntriesAreRefusedAndTheRestRemoved) {
  UninstallData data = BasicData();
  data.files = {
      "..\\..\\Windows\\win.ini", "C:\\Windows\\win.ini", "docs\\..\\..\\x", "MyApp.exe", "a:stream", "docs\\"};
  data.folders = {"..\\", "docs\\"};
  data.desktopIcon = "C:\\Windows\\notepad.exe";
  data.startMenu = "C:\\Windows\\";
  data.guid = "..\\..\\Run";
  data.beforeUninst = "\\\\server\\share\\evil.exe";
  data.taskRecords = {"0|C:\\Windows\\system32\\kernel32.dll",           "5|C:\\Windows\\system32\\drivers\\etc\\hosts",
                      "5|C:\\Program Files\\Other\\other.exe",           "5|relative.txt",
                      "9|C:\\evil\\|C:\\Windows\\system32\\shell32.dll", "6|2147483648|.txt|",
                      "1|C:\\Users\\ann\\Desktop\\..\\..\\x.lnk"};
  const UninstallPlan plan = PlanUninstall(data, TestFolders(), false);
  EXPECT_EQ(plan.refused.size(), 17u);
  const std::vector<std::string> expected = {
      "delete C:\\Program Files\\My App\\MyApp.exe",
      "rmdir C:\\Program Files\\My App\\docs\\",
      "rmdir C:\\Program Files\\My App\\",
  };
  EXPECT_EQ(Describe(plan), expected);
}

// Where others can change the installation's folder or uninstall.dat, only
// what lies inside the folder, the program's own start-menu group and its
// own registry keys remain; everything else is refused and said.
TEST(UninstallPlan, TheRestrictedModeKeepsToTheInstallation) {
  UninstallData data = BasicData();
  const std::string menu = kMenu;
  data.startMenuLinks[0] = menu + "My App.lnk";
  data.desktopIcon = "C:\\Users\\ann\\Desktop\\My App.lnk";
  data.beforeUninst = "before.exe";
  data.afterUninst = "after.exe";
  data.taskRecords = {"1|" + menu + "Tools\\Viewer.lnk",
                      "3|" + menu + "Site.lnk",
                      "0|C:\\Users\\ann\\Desktop\\Other.lnk",
                      "4|C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\A.lnk",
                      "6|2147483649|Software\\MyApp|Path",
                      "9|C:\\Windows\\system32\\|C:\\Program Files\\My App\\comp.dll",
                      "10|qvt|MyApp.exe",
                      "5|C:\\Users\\ann\\AppData\\Roaming\\MyApp\\prefs.ini",
                      "5|C:\\Program Files\\My App\\docs\\copy.txt"};
  // The fourth argument turns on the restricted mode, which the plan reports in restricted.
  const UninstallPlan plan = PlanUninstall(data, TestFolders(), false, true);
  EXPECT_TRUE(plan.restricted);
  std::vector<std::string> refused;
  for (const RefusedEntry& entry : plan.refused) refused.push_back(entry.what);
  // The refusals come in plan order: the before program, then the records newest first, then the
  // recorded desktop link, then the after program.
  const std::vector<std::string> expectedRefused = {
      "before.exe",
      "5|C:\\Users\\ann\\AppData\\Roaming\\MyApp\\prefs.ini",
      "10|qvt|MyApp.exe",
      "9|C:\\Windows\\system32\\|C:\\Program Files\\My App\\comp.dll",
      "6|2147483649|Software\\MyApp|Path",
      "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\A.lnk",
      "C:\\Users\\ann\\Desktop\\Other.lnk",
      "C:\\Users\\ann\\Desktop\\My App.lnk",
      "after.exe",
  };
  EXPECT_EQ(refused, expectedRefused);
  // Inside the folder, the component's file is deleted but not unregistered. The web link (kind 3)
  // inside the group is kept. No value, association or copied-file step outside the installation
  // is left.
  const std::vector<std::string> expected = {
      "delete C:\\Program Files\\My App\\docs\\copy.txt",
      "rmdir C:\\Program Files\\My App\\docs\\",
      "delete C:\\Program Files\\My App\\comp.dll",
      "group link " + menu + "Site.lnk",
      "group link " + menu + "Tools\\Viewer.lnk",
      "rmdir " + menu + "Tools\\",
      "group link " + menu + "My App.lnk",
      "rmdir " + menu,
      "HKLM entry Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{GUID-1} naming C:\\Program "
      "Files\\My App\\Uninstall.exe",
      "HKCU previous SOFTWARE\\Quorvel\\{GUID-1} naming C:\\Program Files\\My App\\",
      "HKCU empty key SOFTWARE\\Quorvel",
      "delete C:\\Program Files\\My App\\MyApp.exe",
      "delete C:\\Program Files\\My App\\docs\\manual.txt",
      "delete C:\\Program Files\\My App\\uninstall.dat",
      "rmdir C:\\Program Files\\My App\\docs\\img\\",
      "rmdir C:\\Program Files\\My App\\docs\\",
      "rmdir C:\\Program Files\\My App\\",
  };
  EXPECT_EQ(Describe(plan), expected);
}

// The start-menu group is a folder the installation made strictly inside a
// Programs folder: never a desktop, Programs or Startup folder itself, nor a
// folder that holds one.
TEST(UninstallPlan, TheStartMenuGroupIsNeverASystemLinkFolder) {
  const std::string programs = "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\";
  struct Case {
    std::string group;
    bool removed;
  } cases[] = {
      {programs + "My App\\", true},
      {programs + "Vendor\\My App\\", true},
      {programs, false},
      {programs + "Startup\\", false},
      {"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\", false},
      {"C:\\Users\\ann\\Desktop\\My App\\", false},
      {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\My App\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // MayRemoveStartMenuFolder must agree with whether the plan removes the group. A nested group
    // and the shared Programs folder's subfolders are allowed.
    EXPECT_EQ(MayRemoveStartMenuFolder(c.group, TestFolders()), c.removed);
    UninstallData data = BasicData();
    data.startMenu = c.group;
    const std::vector<std::string> lines = Describe(PlanUninstall(data, TestFolders(), false));
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "rmdir " + c.group) != lines.end(), c.removed);
  }
}

// An installation over an earlier one whose start-menu group was another
// folder carries that group forward as a record of kind 11: the links in it
// are the program's own (a web link too, also in the restricted mode), and
// the group goes when empty after them. A folder that may be no group is
// refused.
TEST(UninstallPlan, EarlierStartMenuGroupsAreTheProgramsOwn) {
  const std::string programs = "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\";
  const std::string old = programs + "Old Group\\";
  const std::string menu = kMenu;
  UninstallData data = BasicData();
  data.startMenuLinks[0] = menu + "My App.lnk";
  data.taskRecords = {"11|" + old,
                      "1|" + old + "My App.lnk",
                      "1|" + old + "Docs\\Manual.lnk",
                      "3|" + old + "Site.url",
                      "11|C:\\Users\\ann\\Desktop\\",
                      "11|" + programs + "Startup\\",
                      "11|" + menu};
  // Both modes must give the same refusals and the same leading steps.
  for (const bool restricted : {false, true}) {
    SCOPED_TRACE(restricted);
    const UninstallPlan plan = PlanUninstall(data, TestFolders(), false, restricted);
    std::vector<std::string> refused;
    for (const RefusedEntry& entry : plan.refused) refused.push_back(entry.what);
    // Only the desktop and Startup groups are refused. The record naming the current group is
    // accepted without adding a second removal.
    EXPECT_EQ(refused, (std::vector<std::string>{"11|C:\\Users\\ann\\Desktop\\", "11|" + programs + "Startup\\"}));
    const std::vector<std::string> lines = Describe(plan);
    // The old group's links go where their records stand, newest first. The old group folder
    // itself is removed only after the current group.
    const std::vector<std::string> expected = {
        "group link " + old + "Site.url",
        "group link " + old + "Docs\\Manual.lnk",
        "rmdir " + old + "Docs\\",
        "group link " + old + "My App.lnk",
        "group link " + menu + "My App.lnk",
        "rmdir " + menu,
        // the program's own group, recorded once more, is removed once
        "rmdir " + old,
    };
    ASSERT_GE(lines.size(), expected.size());
    // Only the leading steps are compared; the rest of the plan follows them.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  }
}

// The counts bound reading: File2 and Task2, beyond Files and Number, are ignored. "Folders = 0"
// with no Folders group is accepted.
TEST(UninstallPlan, RecordsBeyondNumberAreNotRead) {
  testing::ScratchFolder scratch;
  const std::string path =
      scratch.Write("uninstall.dat",
                    "[Settings]\r\nProgDir = C:\\App\\\r\nFiles = 1\r\nFolders = 0\r\n"
                    "[Files]\r\nFile1 = a.txt\r\nFile2 = old.txt\r\n"
                    "[UserTask]\r\nNumber = 1\r\nTask1 = 0|C:\\D\\a.lnk\r\nTask2 = 0|C:\\D\\b.lnk\r\n");
  PreferenceFile ini;
  ini.OpenIniFile(path);
  UninstallData data;
  ASSERT_TRUE(ReadUninstallData(ini, &data));
  EXPECT_EQ(data.files, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(data.taskRecords, std::vector<std::string>{"0|C:\\D\\a.lnk"});
  // A missing Language group leaves the default texts.
  EXPECT_EQ(data.texts.titel, "uninstall Program");  // no Language group: the defaults
}

// ReadUninstallData returns false for a negative or huge count, a missing ProgDir, an empty file,
// a count that is not plain digits, and a count that promises more keys than the file holds.
TEST(UninstallPlan, DamagedCountsAndMissingProgDirAreUnreadable) {
  testing::ScratchFolder scratch;
  for (const char* text :
       {"[Settings]\r\nProgDir = C:\\App\\\r\nFiles = -1\r\n",
        "[Settings]\r\nProgDir = C:\\App\\\r\nFolders = 99999999\r\n",
        "[Settings]\r\nProgDir = C:\\App\\\r\n[UserTask]\r\nNumber = -5\r\n", "[Settings]\r\nFiles = 0\r\n", "",
        // a count that is no plain number, or that promises more than is there
        "[Settings]\r\nProgDir = C:\\App\\\r\nFiles = 1x\r\n[Files]\r\nFile1 = a\r\n",
        "[Settings]\r\nProgDir = C:\\App\\\r\nFiles = +1\r\n[Files]\r\nFile1 = a\r\n",
        "[Settings]\r\nProgDir = C:\\App\\\r\nFiles = 2\r\n[Files]\r\nFile1 = a\r\n",
        "[Settings]\r\nProgDir = C:\\App\\\r\nFolders = 1\r\n",
        "[Settings]\r\nProgDir = C:\\App\\\r\n[UserTask]\r\nNumber = 2\r\nTask1 = 0|C:\\D\\a.lnk\r\n"}) {
    SCOPED_TRACE(text);
    PreferenceFile ini;
    ini.OpenIniFile(scratch.Write("uninstall.dat", text));
    UninstallData data;
    EXPECT_FALSE(ReadUninstallData(ini, &data));
  }
}

// A zero byte ends the preference file reader's text: the lists after it
// would go unread and nothing be removed, so such a file is unreadable.
TEST(UninstallPlan, AZeroByteMakesTheFileUnreadable) {
  EXPECT_TRUE(UninstallDataBytesReadable("[Settings]\r\nProgDir = C:\\App\\\r\n"));
  const char cut[] = "[Settings]\r\nProgDir = C:\\App\\\r\n\0[Files]\r\nFile1 = a.txt\r\n";
  // The length argument keeps the embedded zero, where a C-string constructor would stop at it.
  // Subtracting 1 drops only the terminating zero.
  EXPECT_FALSE(UninstallDataBytesReadable(std::string(cut, sizeof cut - 1)));
  // An empty text passes this byte check; ReadUninstallData still refuses it, since ProgDir is
  // missing.
  EXPECT_TRUE(UninstallDataBytesReadable(""));
}

// What the installer writes, the uninstaller reads: the two halves of the
// layout agree.
TEST(UninstallPlan, ReadsWhatTheInstallerWrites) {
  // Round trip: the file the writer extends must read back field for field.
  testing::ScratchFolder scratch;
  RunRecord record;
  record.installFolder = scratch.Folder();
  record.config.progExe = "MyApp.exe";
  record.config.guid = "{GUID-1}";
  record.config.progLink = "My App";
  record.programLinkName = "My App";
  record.startMenuFolder = "C:\\Menu\\My App\\";
  record.desktopLinkPath = "C:\\Desk\\My App.lnk";
  record.administratorLogin = 1;
  record.config.uninst2Prog = "after.exe";
  record.config.uninst2Param = "-a";
  record.uninstallRecords = {"1|C:\\Menu\\My App\\Tools\\Viewer.lnk", "6|2147483649|Software\\MyApp|Path"};
  TextTable texts;
  texts.uninstaller.windowTitle = "Deinstallation";
  texts.requester.runningWarningMessage = "Close it";
  texts.requester.runningWarningHint = "then OK";
  // The builder's Files and Folders groups are already in the file; the writer keeps them and does
  // not write them itself.
  scratch.Write("uninstall.dat",
                "[Settings]\r\nBuilder = qvbuild\r\nFiles = 2\r\nFolders = 1\r\n"
                "[Files]\r\nFile1 = docs\\a.txt\r\nFile2 = uninstall.dat\r\n[Folders]\r\nFolder1 = docs\\\r\n");
  PreferenceFile ini;
  WriteUninstallData(ini, record, texts);

  PreferenceFile reader;
  reader.OpenIniFile(scratch.PathOf("uninstall.dat"));
  UninstallData data;
  ASSERT_TRUE(ReadUninstallData(reader, &data));
  EXPECT_EQ(data.progDir, scratch.Folder());
  EXPECT_EQ(data.guid, "{GUID-1}");
  EXPECT_EQ(data.progLink, "My App");
  EXPECT_EQ(data.startMenu, "C:\\Menu\\My App\\");
  EXPECT_EQ(data.desktopIcon, "C:\\Desk\\My App.lnk");
  // An administratorLogin of 1 reads back as loginAdmin being true.
  EXPECT_TRUE(data.loginAdmin);
  EXPECT_EQ(data.files, (std::vector<std::string>{"docs\\a.txt", "uninstall.dat"}));
  EXPECT_EQ(data.folders, std::vector<std::string>{"docs\\"});
  EXPECT_EQ(data.texts.titel, "Deinstallation");
  // The running warning and its hint come back joined by '|', as the writer stored them.
  EXPECT_EQ(data.texts.mutex, "Close it|then OK");
  // The first start-menu link is derived from the start-menu folder and the link name.
  EXPECT_EQ(data.startMenuLinks[0], "C:\\Menu\\My App\\My App.lnk");
  EXPECT_EQ(data.afterUninst, "after.exe");
  EXPECT_EQ(data.afterParam, "-a");
  EXPECT_EQ(data.taskRecords, record.uninstallRecords);
}

}  // namespace
}  // namespace qv
