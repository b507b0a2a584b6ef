/*
 * Tests how the installer writes uninstall.dat and the uninstall registry entry. A fixture fills a
 * RunRecord and a TextTable. WriteUninstallData then merges their groups into the preference file
 * in the install folder. The tests compare the bytes read back with exact line lists, or inspect
 * the groups UninstallDataGroups returns without writing. They also show that an existing file
 * keeps its own groups and keys, that UTF-8 stays UTF-8 and that a missing folder leaves nothing.
 * SilentUninstallEntry, its values and numbers, and the key path rule are checked on their own.
 */
#include "actions/uninstall_data.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config_test_files.h"
#include "platform/ini_file.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {
namespace {

// Binary mode keeps the "\r\n" line ends as written, so the tests can compare exact bytes.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines joined as the preference file writes them back.
std::string Lines(std::initializer_list<const char*> lines) {
  // Every line, the last one too, ends in "\r\n", as the preference file writes it.
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

class UninstallDataTest : public ::testing::Test {
 protected:
  // Sets the defaults for every test. The install folder is the scratch folder, so uninstall.dat
  // lands where DataPath looks. config.exe and startMenuExe name a program with two dots, which
  // shows how AddExe drops everything from the first dot. The two records end up as Task1 and
  // Task2.
  UninstallDataTest() {
    record.installFolder = scratch.Folder();
    record.config.progExe = "MyApp.exe";
    record.config.guid = "{GUID-1}";
    record.programLinkName = "My App";
    record.config.progLink = "My App";
    record.startMenuFolder = "C:\\Menu\\My App\\";
    record.config.exe = "tools\\Viewer.App.exe";
    record.startMenuExe = record.config.exe;  // as the start-menu entries left it
    record.config.uninst1Prog = "before.exe";
    record.config.uninst1Param = "-b";
    record.config.uninst2Prog = "after.exe";
    record.config.uninst2Param = "-a";
    // Records of kind 1 (a start-menu link) and kind 6 (a registry value), in the form
    // ParseUninstallRecord reads.
    record.uninstallRecords = {"1|C:\\Menu\\My App\\Tools\\Viewer.lnk", "6|2147483649|Software\\MyApp|Path"};
    texts.requester.runningWarningMessage = "My App is running.";
  }

  std::string DataPath() const { return scratch.PathOf("uninstall.dat"); }
  // Passes the fixture's own PreferenceFile, so a test can check afterwards that the writer left
  // it closed.
  void Write() { WriteUninstallData(ini, record, texts); }

  testing::ScratchFolder scratch;
  PreferenceFile ini;
  RunRecord record;
  TextTable texts;
};

// With no file present, the whole file is created. Its groups come in the order Settings,
// Language, StartMenu, StartProg, UserTask. The Language values are the TextTable defaults, except
// the running warning set by the fixture.
TEST_F(UninstallDataTest, MissingFileIsCreatedWithTheGroupsInOrder) {
  record.desktopLinkPath = "C:\\Desk\\My App.lnk";
  record.administratorLogin = 1;
  Write();
  // Mutex joins the running warning and its hint with '|'. AddExe takes the file name of
  // tools\Viewer.App.exe up to its first dot, which gives Viewer.lnk. Number is the count of
  // records, and Task1 and Task2 hold them in order.
  const std::string expected =
      Lines({"[Settings]",
             ("ProgDir = " + scratch.Folder()).c_str(),
             "ProgExe = MyApp.exe",
             "GUID = {GUID-1}",
             "ProgLink = My App",
             "StartMenu = C:\\Menu\\My App\\",
             "DesktopIcon = C:\\Desk\\My App.lnk",
             "LoginAdmin = 1",
             "[Language]",
             "Titel = uninstall Program",
             "Msg = Program files And registry entries will be removed.",
             "Version = Version",
             "UninstInfo = Remove the following Program from your computer:",
             "DelAll = Delete all(!) files in the directory (including user files).",
             "Error = Uninstalling Program Not possible.",
             "Mutex = My App is running.|Then press OK!",
             "Status = Uninstalling completed.",
             "Logon = Login as administrator",
             "User = Username:",
             "Password = Password:",
             "RQ_Titel = Error - Login",
             "RQ_Msg = Login failed.",
             "OK = OK",
             "Cancel = Cancel",
             "Ready = Ready",
             "Login = Login",
             "[StartMenu]",
             "Program = C:\\Menu\\My App\\My App.lnk",
             "AddExe = C:\\Menu\\My App\\Viewer.lnk",
             "Help = C:\\Menu\\My App\\Help.lnk",
             "Homepage = C:\\Menu\\My App\\Homepage.lnk",
             "IUpdater = C:\\Menu\\My App\\InternetUpdater.lnk",
             "Uninstall = C:\\Menu\\My App\\Uninstall.lnk",
             "[StartProg]",
             "BeforeUninst = before.exe",
             "BeforeParam = -b",
             "AfterUninst = after.exe",
             "AfterParam = -a",
             "[UserTask]",
             "Number = 2",
             "Task1 = 1|C:\\Menu\\My App\\Tools\\Viewer.lnk",
             "Task2 = 6|2147483649|Software\\MyApp|Path"});
  // Compares the exact bytes, so any change in key order, blanks around '=' or line ends fails
  // here.
  EXPECT_EQ(ReadWholeFile(DataPath()), expected);
  EXPECT_FALSE(ini.IsOpen());
}

// A file made by the builder is extended where it stands. Its comment line, its Files count and
// its Files and Folders groups stay. ProgDir is overwritten in place, and the new Settings keys
// follow the builder's keys inside the group.
TEST_F(UninstallDataTest, BuildersFileIsExtendedInPlace) {
  scratch.Write("uninstall.dat",
                "; made by the builder\r\n[Settings]\r\nFiles = 3\r\nProgDir = old\r\n"
                "[Files]\r\nFile1 = MyApp.exe\r\nFile2 = Uninstall.exe\r\n[Folders]\r\nFolder1 = tools\r\n");
  record.uninstallRecords.clear();
  Write();
  const std::string text = ReadWholeFile(DataPath());
  // With no desktop link recorded, DesktopIcon is written with an empty value. An
  // administratorLogin left at its default is written as 0.
  const std::string head =
      Lines({"; made by the builder", "[Settings]", "Files = 3", ("ProgDir = " + scratch.Folder()).c_str(),
             "ProgExe = MyApp.exe", "GUID = {GUID-1}", "ProgLink = My App", "StartMenu = C:\\Menu\\My App\\",
             "DesktopIcon = ", "LoginAdmin = 0", "[Files]", "File1 = MyApp.exe", "File2 = Uninstall.exe",
             "[Folders]", "Folder1 = tools", "[Language]"});
  // Compares only the head. The new Language group must come right after the builder's last group,
  // Folders.
  EXPECT_EQ(text.substr(0, head.size()), head);
  // With the records cleared, Number is written as 0.
  const std::string tail = Lines({"[UserTask]", "Number = 0"});
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);  // no Task key without records
}

// A file left by an earlier installation keeps its unknown key Custom and its group Extra.
// ProgDir, Number, Task1 and Task2 take the new values.
TEST_F(UninstallDataTest, EarlierInstallationsKeysSurvive) {
  scratch.Write("uninstall.dat",
                "[Settings]\r\nProgDir = C:\\Old\\\r\nCustom = keep me\r\n"
                "[UserTask]\r\nNumber = 4\r\nTask1 = 5|old1\r\nTask2 = 5|old2\r\nTask3 = 5|old3\r\nTask4 = 5|old4\r\n"
                "[Extra]\r\nX = 1\r\n");
  Write();
  PreferenceFile check;
  check.OpenIniFile(DataPath());
  check.SelectIniGroup("Settings");
  EXPECT_EQ(check.ReadIniString("ProgDir"), scratch.Folder());
  EXPECT_EQ(check.ReadIniString("Custom"), "keep me");
  check.SelectIniGroup("UserTask");
  // The default -1 tells a missing Number apart from a written 0.
  EXPECT_EQ(check.ReadIniInteger("Number", -1), 2);
  EXPECT_EQ(check.ReadIniString("Task1"), "1|C:\\Menu\\My App\\Tools\\Viewer.lnk");
  EXPECT_EQ(check.ReadIniString("Task2"), "6|2147483649|Software\\MyApp|Path");
  // Above Number: left as they were; the uninstaller goes by Number.
  EXPECT_EQ(check.ReadIniString("Task3"), "5|old3");
  EXPECT_EQ(check.ReadIniString("Task4"), "5|old4");
  EXPECT_TRUE(check.SelectIniGroup("Extra"));
  EXPECT_EQ(check.ReadIniString("X"), "1");
  check.CloseIniFile();

  // The new groups come after the last group the file had.
  const std::string text = ReadWholeFile(DataPath());
  // Task4 still coming before Extra shows that UserTask was edited where it stood, while Language
  // was appended after Extra.
  EXPECT_LT(text.find("[Extra]"), text.find("[Language]"));
  EXPECT_LT(text.find("Task4 = 5|old4"), text.find("[Extra]"));
}

// A file that starts with the UTF-8 byte order mark keeps it. Its existing UTF-8 text is left as
// it was. New text given as a single byte (0xE9 here) is written as the two bytes C3 A9.
TEST_F(UninstallDataTest, Utf8FileStaysUtf8) {
  scratch.Write("uninstall.dat", "\xEF\xBB\xBF[Settings]\r\nNote = Caf\xC3\xA9\r\n");
  texts.uninstaller.windowTitle = "D\xE9sinstaller";  // single-byte é
  Write();
  const std::string text = ReadWholeFile(DataPath());
  // The first five bytes are the three mark bytes and a line end.
  EXPECT_EQ(text.substr(0, 5), "\xEF\xBB\xBF\r\n");
  EXPECT_NE(text.find("Note = Caf\xC3\xA9\r\n"), std::string::npos);
  EXPECT_NE(text.find("Titel = D\xC3\xA9sinstaller\r\n"), std::string::npos);
}

// When neither the record nor setup.ini gives a link name, WriteUninstallData derives one from
// progExe and keeps it in the record for later steps.
TEST_F(UninstallDataTest, EmptyProgLinkTakesTheProgramNameForTheRestOfTheRun) {
  record.programLinkName.clear();
  record.config.progLink.reset();
  record.config.progExe = "MyTool.Pro.exe";
  Write();
  // "MyTool.Pro.exe" becomes "MyTool": everything from the first dot is dropped.
  EXPECT_EQ(record.programLinkName, "MyTool");
  EXPECT_FALSE(record.config.progLink.has_value());  // setup.ini's value stays as read
  PreferenceFile check;
  check.OpenIniFile(DataPath());
  check.SelectIniGroup("Settings");
  EXPECT_EQ(check.ReadIniString("ProgLink"), "MyTool");
  check.SelectIniGroup("StartMenu");
  // The derived name is also used for the Program link in the StartMenu group.
  EXPECT_EQ(check.ReadIniString("Program"), "C:\\Menu\\My App\\MyTool.lnk");
}

// UninstallDataGroups builds the five groups without touching a file. Without a start-menu folder,
// the StartMenu values are bare link file names with no folder in front.
TEST_F(UninstallDataTest, WithoutStartMenuFolderTheSixNamesAreStillListed) {
  // No start-menu entries were made: StartMenue.Exe, though set, names no link.
  record.startMenuFolder.clear();
  record.startMenuExe.clear();
  texts.install.helpLinkName = "  Read Me  ";
  const std::vector<IniGroupValues> groups = UninstallDataGroups(record, texts);
  ASSERT_EQ(groups.size(), 5u);
  // Index 4 of Settings is StartMenu, after ProgDir, ProgExe, GUID and ProgLink.
  EXPECT_EQ(groups[0].values[4].key, "StartMenu");
  EXPECT_EQ(groups[0].values[4].value, "");
  const IniGroupValues& menu = groups[2];
  ASSERT_EQ(menu.name, "StartMenu");
  // AddExe becomes just ".lnk" because startMenuExe is empty. The help link name "  Read Me  " is
  // trimmed of its blanks. The other names are the defaults.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Program", "My App.lnk"}, {"AddExe", ".lnk"},         {"Help", "Read Me.lnk"},
      {"Homepage", "Homepage.lnk"}, {"IUpdater", "InternetUpdater.lnk"}, {"Uninstall", "Uninstall.lnk"}};
  ASSERT_EQ(menu.values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(menu.values[i].key, expected[i].first);
    EXPECT_EQ(menu.values[i].value, expected[i].second);
  }
}

// The Language group has 17 values in file order: index 6 is Mutex, 9 is User and 13 is OK, as in
// the full listing above.
TEST_F(UninstallDataTest, LanguageGroupTakesTheLoadedTexts) {
  texts.uninstaller.okButton = "Gut";
  texts.loginAdmin.userLabel = "Benutzer:";
  texts.requester.runningWarningHint = "Dann OK!";
  const std::vector<IniGroupValues> groups = UninstallDataGroups(record, texts);
  const IniGroupValues& language = groups[1];
  ASSERT_EQ(language.name, "Language");
  ASSERT_EQ(language.values.size(), 17u);
  // The hint set here replaces the default hint after the '|'.
  EXPECT_EQ(language.values[6].value, "My App is running.|Dann OK!");
  EXPECT_EQ(language.values[9].value, "Benutzer:");
  EXPECT_EQ(language.values[13].value, "Gut");
}

// An install folder that does not exist gets no file. The folder is not created, and the
// PreferenceFile is left closed.
TEST_F(UninstallDataTest, FolderThatCannotHoldTheFileLeavesNothing) {
  record.installFolder = scratch.PathOf("missing") + "/";
  Write();
  EXPECT_FALSE(ini.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(scratch.PathOf("missing")));
}

TEST(UninstallEntry, SilentEntryAndItsValues) {
  RunRecord record;
  record.installFolder = "C:\\Apps\\My App\\";
  record.programLinkName = "My App";
  record.config.titel = "My App";
  record.config.version = "2.1";
  record.config.web = "http://example.org";
  record.config.progExe = "bin\\MyApp.exe";
  record.config.author = "Ann Author";
  record.programFilesBytes = 1025;
  // The entry name comes from programLinkName.
  const UninstallEntry entry = SilentUninstallEntry(record);
  EXPECT_EQ(entry.entryName, "My App");
  const std::vector<IniValue> values = UninstallEntryValues(entry);
  // DisplayName joins title and version with two blanks. DisplayIcon is the install folder plus
  // progExe, and HelpLink repeats the web address. UninstallString quotes the install folder's
  // uninstall.exe. QuietUninstallString adds /UNATTENDED, which the command-line parser reads as
  // silent and unattended.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DisplayName", "My App  2.1"},
      {"DisplayIcon", "C:\\Apps\\My App\\bin\\MyApp.exe"},
      {"Publisher", "Ann Author"},
      {"URLInfoAbout", "http://example.org"},
      {"HelpLink", "http://example.org"},
      {"Contact", ""},
      {"UninstallString", "\"C:\\Apps\\My App\\uninstall.exe\""},
      {"DisplayVersion", "2.1"},
      {"InstallLocation", "C:\\Apps\\My App\\"},
      {"QuietUninstallString", "\"C:\\Apps\\My App\\uninstall.exe\" /UNATTENDED"}};
  ASSERT_EQ(values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(values[i].key, expected[i].first);
    EXPECT_EQ(values[i].value, expected[i].second);
  }
  const std::vector<UninstallNumber> numbers = UninstallEntryNumbers(entry);
  // The numbers are kept apart from the string values; NoModify and NoRepair are always 1 here.
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_STREQ(numbers[0].name, "EstimatedSize");
  EXPECT_EQ(numbers[0].value, 2u);  // 1025 bytes: rounded up to 2 KB
  EXPECT_STREQ(numbers[1].name, "NoModify");
  EXPECT_EQ(numbers[1].value, 1u);
  EXPECT_STREQ(numbers[2].name, "NoRepair");
  EXPECT_EQ(numbers[2].value, 1u);
}

// Publisher takes Info.Publisher over the author. The icon is the program only when its name ends
// in .exe, in any case; otherwise it is the uninstaller. DisplayVersion is left out when the
// version is empty.
TEST(UninstallEntry, PublisherIconAndVersionRules) {
  struct Case {
    const char* what;
    const char* author;
    const char* publisher;
    const char* progExe;
    const char* version;
    const char* expectPublisher;
    const char* expectIcon;
    bool versionWritten;
  } cases[] = {
      {"author", "Ann", "", "app.exe", "1.0", "Ann", "C:\\A\\app.exe", true},
      {"Info.Publisher wins", "Ann", "Demo Ltd", "APP.EXE", "1.0", "Demo Ltd", "C:\\A\\APP.EXE", true},
      {"neither", "", "", "app.exe", "1.0", "", "C:\\A\\app.exe", true},
      {"a document as program: the uninstaller's icon", "", "", "readme.txt", "", "", "C:\\A\\uninstall.exe", false},
      {"no program", "", "", "", "", "", "C:\\A\\uninstall.exe", false},
  };
  for (const Case& c : cases) {
    RunRecord record;
    record.installFolder = "C:\\A\\";
    record.config.author = c.author;
    record.config.publisher = c.publisher;
    record.config.progExe = c.progExe;
    record.config.version = c.version;
    const UninstallEntry entry = SilentUninstallEntry(record);
    EXPECT_EQ(entry.publisher, c.expectPublisher) << c.what;
    EXPECT_EQ(entry.displayIcon, c.expectIcon) << c.what;
    bool versionWritten = false;
    // Scans the written keys for DisplayVersion, because the rule is about whether the key is
    // written at all, not about its value.
    for (const IniValue& value : UninstallEntryValues(entry)) versionWritten |= value.key == "DisplayVersion";
    EXPECT_EQ(versionWritten, c.versionWritten) << c.what;
  }
  // The uninstaller removes every value the installer may write.
  const std::vector<std::string> names = UninstallEntryValueNames();
  for (const char* name :
       {"DisplayName", "DisplayIcon", "Publisher", "URLInfoAbout", "HelpLink", "Contact", "UninstallString",
        "DisplayVersion", "InstallLocation", "QuietUninstallString", "EstimatedSize", "NoModify", "NoRepair"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  // Exactly 13 names: the ten string values and the three numbers.
  EXPECT_EQ(names.size(), 13u);
}

// Under the Uninstall key, the GUID names the subkey when it is non-empty, and otherwise the entry
// name does.
TEST(UninstallEntry, KeyIsNamedByGuidElseByEntryName) {
  EXPECT_EQ(UninstallKeyPath("{G}", "My App"), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{G}");
  EXPECT_EQ(UninstallKeyPath("", "My App"), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My App");
}

}  // namespace
}  // namespace qv
