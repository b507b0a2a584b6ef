/*
 * Checks how ApplySettings fills a RunRecord from three sources: a parsed setup.ini, the registry
 * values an earlier installation left under the package's GUID, and presets already set on the
 * record. The fake system keeps its folders and registry in memory. The precedence these tests pin
 * down is preset over previous installation over setup.ini, with %...% macros expanded from the
 * fake system's folders and no separator cleanup. The fixture fixes the GUID, title and program
 * file name. Each test then only changes setup.ini text, previous values or presets before a
 * single ApplySettings call, and reads the record's fields back.
 */
#include "setup/apply_settings.h"

#include <gtest/gtest.h>

#include "fake_system_folders.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"

namespace qv {
namespace {

// One row of a table-driven test: an input and the text the helper must return for it.
struct TextCase {
  const char* input;
  const char* expected;
};

TEST(ProgramFolderName, TakesTheLastFolderName) {
  // Read together, the rows show the rule: a leading macro between exactly two "%" is dropped,
  // then one trailing backslash is ignored, and what follows the last backslash left is the name.
  // So "C:\Apps\\" loses only one backslash, and its last part is empty.
  const TextCase cases[] = {
      {"%ProgramFiles%\\MyApp", "MyApp"},
      {"C:\\Apps\\MyApp\\", "MyApp"},
      {"C:\\Apps\\MyApp", "MyApp"},
      {"MyApp", "MyApp"},
      {"MyApp\\", "MyApp"},
      {"%ProgramFiles%", ""},
      {"%ProgramFiles%MyApp", "MyApp"},
      {"%ProgramFiles%\\Vendor\\My App\\", "My App"},
      {"", ""},
      {"\\", ""},
      {"C:\\Apps\\\\", ""},  // between the last two "\" there is nothing
      // Not exactly two "%": the whole text counts.
      {"%A%\\B%C", "B%C"},
      {"50%\\Off", "Off"},
  };
  // Streaming c.input into the expectation names the failing row in the test output.
  for (const TextCase& c : cases) EXPECT_EQ(ProgramFolderName(c.input), c.expected) << c.input;
}

TEST(NameBeforeFirstDot, CutsAtTheFirstDot) {
  // The cut is at the first dot, not the last, so "MyTool.Pro.exe" gives "MyTool". A dot at
  // position 0 leaves an empty name, and text without a dot comes back whole.
  const TextCase cases[] = {
      {"MyApp.exe", "MyApp"}, {"MyTool.Pro.exe", "MyTool"}, {"NoDot", "NoDot"}, {".hidden", ""}, {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NameBeforeFirstDot(c.input), c.expected) << c.input;
}

TEST(PreviousInstallationKey, IsUnderQuorvelByGuid) {
  // The GUID is appended verbatim, braces included; the root key is not part of this path and is
  // chosen by the caller.
  EXPECT_EQ(PreviousInstallationKey("{AB-12}"), "SOFTWARE\\Quorvel\\{AB-12}");
}

class ApplySettingsTest : public ::testing::Test {
 protected:
  // The typical fake system supplies the Program Files and Documents folders, each ending in a
  // backslash, which the install-directory expectations below depend on.
  ApplySettingsTest() : system(testing::FakeSystemFolders::Typical()) {
    record.config.guid = kGuid;
    record.config.titel = "My App";
    record.config.progExe = "MyApp.exe";
  }

  // The values of a setup.ini as the start-up reads them; its identity and
  // title stay the fixture's.
  void UseSetupIni(const std::string& text) {
    record.config = ParseSetupConfig(text);
    // ParseSetupConfig replaces the whole config, so the identity is set again. The GUID matters
    // most, since ApplySettings looks up previous values by it (see AnotherPackagesKeyIsNotRead).
    record.config.guid = kGuid;
    record.config.titel = "My App";
    record.config.progExe = "MyApp.exe";
  }
  void SetPrevious(const char* value, const std::string& text) {
    // Stores the value where ApplySettings looks for an earlier installation: under CurrentUser,
    // at the key built from the fixture's GUID.
    system.registry[{RegistryRoot::CurrentUser, PreviousInstallationKey(kGuid), value}] = text;
  }

  static constexpr const char* kGuid = "{5E1D-42}";
  testing::FakeSystemFolders system;
  RunRecord record;
};

// Reboot=257 and StartMenu=256 are picked to show a byte mask: 257 is 0x101, whose low byte is 1,
// and 256 is 0x100, whose low byte is 0.
constexpr const char* kTypicalSetupIni =
    "[Info]\nWeb=http://example.org/myapp\n"
    "[Settings]\nDefaultDir=%ProgramFiles%\\MyApp\nNoCopyExt=ini|dat\n"
    "[StartMenue]\nDefaultDir=My Vendor\\My App\nProgLink=My App Link\n"
    "[Task]\nDesktop=1\nProgParameter=-fast\nStartProg=1\nReboot=257\nNoUninstall=0\nStartMenu=256\n"
    "ScriptFile=setup.vbs\n";

// With no previous installation and no presets, every checked field comes from setup.ini or the
// Program Files folder.
TEST_F(ApplySettingsTest, FirstInstallationTakesSetupIni) {
  UseSetupIni(kTypicalSetupIni);
  ApplySettings(record, system);

  EXPECT_EQ(record.previousInstallDir, "");
  EXPECT_EQ(record.homepageText, "http://example.org/myapp");
  EXPECT_EQ(record.programFolderName, "MyApp");
  // The macro's folder brings its own "\", the text another one.
  EXPECT_EQ(record.defaultInstallDir, "C:\\Program Files\\\\MyApp");
  EXPECT_EQ(record.startMenuName, "My Vendor\\My App");
  EXPECT_EQ(record.programLinkName, "My App Link");
  EXPECT_EQ(record.desktopIconDefault, 1);
  EXPECT_EQ(record.config.progParameter, "-fast");
  EXPECT_EQ(record.startProgram, 1);
  EXPECT_EQ(record.rebootFlag, 1);      // 257: the low byte counts
  EXPECT_EQ(record.noUninstallFlag, 0);
  EXPECT_EQ(record.startMenuFlag, 0);   // 256 counts as 0
  EXPECT_EQ(record.scriptFile, "setup.vbs");
}

TEST_F(ApplySettingsTest, PreviousInstallationWinsOverSetupIni) {
  UseSetupIni(kTypicalSetupIni);
  SetPrevious("InstallDir", "D:\\Old Place\\MyApp\\");
  SetPrevious("StartMenu", "Old Menu");
  SetPrevious("DesktopIcon", "0");
  ApplySettings(record, system);

  EXPECT_EQ(record.previousInstallDir, "D:\\Old Place\\MyApp\\");
  EXPECT_EQ(record.previousStartMenu, "Old Menu");
  EXPECT_EQ(record.previousDesktopIcon, "0");
  // The previous InstallDir is taken verbatim as the default, trailing backslash included, and is
  // not joined to Program Files.
  EXPECT_EQ(record.defaultInstallDir, "D:\\Old Place\\MyApp\\");
  // The name still comes from setup.ini's DefaultDir when that is present.
  EXPECT_EQ(record.programFolderName, "MyApp");
  EXPECT_EQ(record.startMenuName, "Old Menu");
  // A previous "0" leaves the desktop icon off although Task.Desktop is 1.
  EXPECT_EQ(record.desktopIconDefault, 0);
}

TEST_F(ApplySettingsTest, PresetsWinOverPreviousInstallationAndAreExpanded) {
  UseSetupIni(kTypicalSetupIni);
  SetPrevious("InstallDir", "D:\\Old Place\\MyApp\\");
  SetPrevious("StartMenu", "Old Menu");
  record.presetInstallDir = "%MyDocuments%\\Preset App";
  record.presetStartMenuName = "Preset Menu";
  ApplySettings(record, system);

  // The Documents folder ends in a backslash and the preset adds another, so the result holds two,
  // as with Program Files.
  EXPECT_EQ(record.defaultInstallDir, "C:\\Users\\ann\\Documents\\\\Preset App");
  EXPECT_EQ(record.startMenuName, "Preset Menu");
  // The preset changes only the directory; the folder name still comes from setup.ini's
  // DefaultDir, not from "Preset App".
  EXPECT_EQ(record.programFolderName, "MyApp");
}

TEST_F(ApplySettingsTest, PresetWithoutMacroCountsFromProgramFiles) {
  UseSetupIni(kTypicalSetupIni);
  record.presetInstallDir = "Vendor\\Tool";
  ApplySettings(record, system);
  // Text with no leading macro is appended to the Program Files folder, whose own trailing
  // backslash gives a single separator here.
  EXPECT_EQ(record.defaultInstallDir, "C:\\Program Files\\Vendor\\Tool");
}

TEST_F(ApplySettingsTest, MissingDefaultDirFallsBackToThePreviousFolder) {
  UseSetupIni("[Settings]\nProgExe=MyApp.exe\n");
  SetPrevious("InstallDir", "E:\\Tools\\Previous\\");
  ApplySettings(record, system);
  // has_value() is false, so the fallback to the previous folder happens inside ApplySettings and
  // is not written back into the config.
  EXPECT_FALSE(record.config.defaultDir.has_value());  // the rule is the settings', the value stays as read
  // The name is the last folder of "E:\Tools\Previous\" once its trailing backslash is ignored, as
  // in ProgramFolderName.
  EXPECT_EQ(record.programFolderName, "Previous");
  EXPECT_EQ(record.defaultInstallDir, "E:\\Tools\\Previous\\");
}

TEST_F(ApplySettingsTest, DesktopIconTextIsReadAsADecimalNumber) {
  // Leading blanks are skipped and digits are read up to the first non-digit. A minus sign is
  // kept, and text with no digits gives 0.
  const TextCase cases[] = {{"1", "1"}, {"0", "0"}, {"  7x", "7"}, {"yes", "0"}, {"-2", "-2"}};
  UseSetupIni("[Task]\nDesktop=0\n");
  // The same record and registry value are reused on each pass; each SetPrevious overwrites the
  // value, so a row's result depends on its own input only.
  for (const TextCase& c : cases) {
    SetPrevious("DesktopIcon", c.input);
    ApplySettings(record, system);
    EXPECT_EQ(std::to_string(record.desktopIconDefault), c.expected) << c.input;
  }
}

TEST_F(ApplySettingsTest, AnotherPackagesKeyIsNotRead) {
  UseSetupIni(kTypicalSetupIni);
  // Only the key under the fixture's GUID is read, so this value under another GUID has no effect
  // and the setup.ini default stands.
  system.registry[{RegistryRoot::CurrentUser, PreviousInstallationKey("{OTHER}"), "InstallDir"}] = "X:\\Other\\";
  ApplySettings(record, system);
  EXPECT_EQ(record.previousInstallDir, "");
  EXPECT_EQ(record.defaultInstallDir, "C:\\Program Files\\\\MyApp");
}

TEST_F(ApplySettingsTest, MissingSetupIniGivesEveryDefault) {
  UseSetupIni("");
  // The stale 9 becoming 0 shows that ApplySettings assigns the field rather than keeping what it
  // finds.
  record.startProgram = 9;  // stale values are replaced
  ApplySettings(record, system);

  EXPECT_EQ(record.homepageText, "");
  EXPECT_EQ(record.programFolderName, "");
  // An empty DefaultDir counts from Program Files.
  EXPECT_EQ(record.defaultInstallDir, "C:\\Program Files\\");
  EXPECT_EQ(record.startMenuName, "");
  EXPECT_EQ(record.programLinkName, "My App");  // the program title
  EXPECT_EQ(record.desktopIconDefault, 0);
  EXPECT_EQ(record.startProgram, 0);
  EXPECT_EQ(record.rebootFlag, 0);
  EXPECT_EQ(record.startMenuFlag, 0);
  EXPECT_EQ(record.scriptFile, "");
}

TEST_F(ApplySettingsTest, EmptyProgLinkStaysEmpty) {
  // A ProgLink key that is present but empty stays empty; only a missing key falls back to the
  // title, as in the test above.
  UseSetupIni("[StartMenue]\nProgLink=\n");
  ApplySettings(record, system);
  EXPECT_EQ(record.programLinkName, "");
}

}  // namespace
}  // namespace qv
