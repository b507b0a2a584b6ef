// The start-menu, desktop and updater entries on the real shell under Wine:
// the links are read back through the shell's link object.
#include <windows.h>

#include <gtest/gtest.h>

#include "actions/start_menu_entries.h"
#include "actions_test_support.h"
#include "platform/folders.h"
#include "process_test_support.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"
#include "setup/text_table.h"

namespace qv {
namespace {

using test::ReadAll;
using test::ReadLink;
using test::WriteAll;

// Three scratch folders stand for the setup, install and start-menu folders. The start-menu folder
// lies two levels below its scratch folder, so the entries must create nested folders.
class StartMenuEntriesTest : public ::testing::Test {
 protected:
  StartMenuEntriesTest() {
    record.setupFolder = setup.Path();
    record.installFolder = install.Path();
    record.startMenuFolder = menu.Path() + "Vendor\\My App\\";
    record.programLinkName = "My App";
    record.config.progExe = "MyApp.exe";
    record.config.progParameter = "-fast \"two words\"";
  }

  // Besides the target, folder, arguments and icon given, every link checked here must have icon
  // index 0, show command 1, no description and no hotkey.
  void ExpectLink(const std::string& linkFile, const std::string& target, const std::string& folder,
                  const std::string& arguments, const std::string& icon) {
    const test::LinkInfo link = ReadLink(linkFile);
    ASSERT_TRUE(link.loaded) << linkFile;
    EXPECT_EQ(link.target, target) << linkFile;
    EXPECT_EQ(link.workingFolder, folder) << linkFile;
    EXPECT_EQ(link.arguments, arguments) << linkFile;
    EXPECT_EQ(link.iconFile, icon) << linkFile;
    EXPECT_EQ(link.iconIndex, 0) << linkFile;
    EXPECT_EQ(link.showCommand, 1) << linkFile;
    EXPECT_EQ(link.description, "") << linkFile;
    EXPECT_EQ(link.hotkey, 0) << linkFile;
  }

  // The start-menu keys of a setup.ini, as the start-up reads them.
  void UseSetupIni(const std::string& text) {
    // Only the five start-menu keys are taken from the parsed text. The rest of the record's
    // config, such as progExe and progParameter set in the fixture, stays as it was.
    const SetupConfig read = ParseSetupConfig(text);
    record.config.help = read.help;
    record.config.url = read.url;
    record.config.exe = read.exe;
    record.config.iUpdater = read.iUpdater;
    record.config.unistall = read.unistall;
  }

  test::ScratchFolder setup, install, menu;
  RunRecord record;
  TextTable texts;
};

TEST_F(StartMenuEntriesTest, SixLinksInANewFolder) {
  UseSetupIni(
      "[StartMenue]\r\nHelp=doc\\help.chm\r\nURL=http://example.org/myapp\r\n"
      "Exe=tools\\Viewer.App.exe\r\nIUpdater=1\r\nUnistall=1\r\n");
  // Names with spaces around them are trimmed: "  Help  " gives Help.lnk and " Remove My App "
  // gives Remove My App.lnk.
  texts.install.helpLinkName = "  Help  ";
  texts.install.uninstallLinkName = " Remove My App ";
  CreateStartMenuEntries(record, texts);
  EXPECT_EQ(record.startMenuExe, "tools\\Viewer.App.exe");  // for uninstall.dat's AddExe

  const std::string& s = record.startMenuFolder;
  const std::string& i = record.installFolder;
  ExpectLink(s + "My App.lnk", i + "MyApp.exe", i, "-fast \"two words\"", i + "MyApp.exe");
  // The Exe key's link is named by the file name up to its first dot, so "Viewer.App.exe" gives
  // Viewer.lnk. Its working folder is the exe's own folder, not the install folder.
  ExpectLink(s + "Viewer.lnk", i + "tools\\Viewer.App.exe", i + "tools\\", "", i + "tools\\Viewer.App.exe");
  ExpectLink(s + "Help.lnk", i + "doc\\help.chm", i, "", i + "doc\\help.chm");
  // IUpdater=1 gives a link to qvIUpdater.exe in the install folder.
  ExpectLink(s + "InternetUpdater.lnk", i + "qvIUpdater.exe", i, "", i + "qvIUpdater.exe");
  ExpectLink(s + "Remove My App.lnk", i + "Uninstall.exe", i, "", i + "Uninstall.exe");

  // The URL link is checked only for its url.dll icon at index 0 and its empty working folder.
  const test::LinkInfo homepage = ReadLink(s + "Homepage.lnk");
  ASSERT_TRUE(homepage.loaded);
  EXPECT_EQ(homepage.iconFile, "C:\\WINDOWS\\system32\\url.dll");
  EXPECT_EQ(homepage.iconIndex, 0);
  EXPECT_EQ(homepage.workingFolder, "");
}

TEST_F(StartMenuEntriesTest, ExistingFolderKeepsItsContentsAndOnlyConfiguredLinksAreMade) {
  // The folder exists before the entries are made, so creating it again must not clear it.
  ASSERT_TRUE(CreateFolderPath(record.startMenuFolder));
  ASSERT_TRUE(WriteAll(record.startMenuFolder + "Other.txt", "mine"));
  // 256 has a low byte of 0: no updater link.
  UseSetupIni("[StartMenue]\r\nIUpdater=256\r\n");
  record.config.progExe.clear();  // no program link although a link name is set
  CreateStartMenuEntries(record, texts);

  EXPECT_EQ(ReadAll(record.startMenuFolder + "Other.txt"), "mine");
  WIN32_FIND_DATAA found;
  UniqueFindHandle find(FindFirstFileA((record.startMenuFolder + "*.lnk").c_str(), &found));
  // No .lnk file at all may be found. found.cFileName only names a file when the search found one.
  EXPECT_FALSE(find) << "unexpected link " << found.cFileName;
}

TEST_F(StartMenuEntriesTest, DesktopLinkGoesToTheDesktopFolder) {
  record.programLinkName = "QV Desktop Link Test";
  const std::string expected = SpecialFolder(0) + "QV Desktop Link Test.lnk";
  // CreateDesktopLink returns the full path of the link it made. The link is deleted at the end
  // because it lies outside any scratch folder.
  const std::string linkFile = CreateDesktopLink(record);
  EXPECT_EQ(linkFile, expected);
  const std::string& i = record.installFolder;
  ExpectLink(linkFile, i + "MyApp.exe", i, "-fast \"two words\"", i + "MyApp.exe");
  DeleteFileA(linkFile.c_str());
}

TEST_F(StartMenuEntriesTest, UpdaterLanguageIsCopiedWhenThereIsOne) {
  record.languageFile = "german.lng";
  CopyUpdaterLanguage(record);
  // The language file german.lng leads to german.upd in the setup folder. While that file is
  // missing, nothing is copied and no qvIUpd folder is made.
  EXPECT_FALSE(test::Exists(record.installFolder + "qvIUpd"));  // nothing to copy, no folder

  ASSERT_TRUE(WriteAll(record.setupFolder + "german.upd", "[Updater]\r\nTitel=Aktualisieren\r\n"));
  ASSERT_TRUE(CreateDirectoryA((record.installFolder + "qvIUpd").c_str(), nullptr));
  ASSERT_TRUE(WriteAll(record.installFolder + "qvIUpd\\qvIUpdater.lng", "old"));
  // The file already in qvIUpd is overwritten, byte for byte, with the .upd file's content.
  CopyUpdaterLanguage(record);
  EXPECT_EQ(ReadAll(record.installFolder + "qvIUpd\\qvIUpdater.lng"), "[Updater]\r\nTitel=Aktualisieren\r\n");
}

TEST_F(StartMenuEntriesTest, UpdaterLanguageFolderIsCreated) {
  record.languageFile = "english.lng";
  ASSERT_TRUE(WriteAll(record.setupFolder + "english.upd", "en"));
  // This time the qvIUpd folder does not exist beforehand, and the copy creates it.
  CopyUpdaterLanguage(record);
  EXPECT_EQ(ReadAll(record.installFolder + "qvIUpd\\qvIUpdater.lng"), "en");
}

}  // namespace
}  // namespace qv
