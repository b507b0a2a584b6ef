/*
 * Tests how shortcut requests are built from a run record and the text table. The
 * AdditionalProgram cases split an extra-program entry into its file name and folder part. The
 * fixture sets the install and start-menu folders, the main program and its parameter; each test
 * then changes the config or texts and checks the resulting ShellLinkRequest fields.
 * StartMenuLinks is expected to emit up to six links in a fixed order, and StartMenuLinkFilesOf
 * must name the same link files. The last test covers the updater language file name.
 */
#include <gtest/gtest.h>

#include "actions/start_menu_entries.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {
namespace {

struct ExeCase {
  const char* exe;
  const char* fileName;
  const char* folder;
};

TEST(AdditionalProgram, FileNameAndFolderPart) {
  // Quotes are stripped and text after the closing quote is dropped. Both slash kinds count as
  // separators, the folder keeps its trailing separator, and an entry ending in a separator has an
  // empty file name.
  const ExeCase cases[] = {
      {"tools\\Viewer.App.exe", "Viewer.App.exe", "tools\\"},
      {"Viewer.exe", "Viewer.exe", ""},
      {"a/b\\c/Tool.exe", "Tool.exe", "a/b\\c/"},
      {"\"tools\\Viewer.exe\"", "Viewer.exe", "tools\\"},
      {"\"Viewer.exe\" -x", "Viewer.exe", ""},
      {"tools\\\"Quoted.exe\" tail", "Quoted.exe", "tools\\"},
      {"tools\\", "", "tools\\"},
      {"", "", ""},
  };
  for (const ExeCase& c : cases) {
    EXPECT_EQ(AdditionalProgramFileName(c.exe), c.fileName) << c.exe;
    EXPECT_EQ(AdditionalProgramFolder(c.exe), c.folder) << c.exe;
  }
}

class StartMenuLinksTest : public ::testing::Test {
 protected:
  StartMenuLinksTest() {
    // Both folders end in a backslash, so every expected path below is plain concatenation of
    // folder and name.
    record.installFolder = "C:\\Apps\\My App\\";
    record.startMenuFolder = "C:\\Menu\\My App\\";
    record.programLinkName = "My App";
    record.config.progExe = "MyApp.exe";
    record.config.progParameter = "-fast";
  }
  RunRecord record;
  TextTable texts;
};

void ExpectLink(const ShellLinkRequest& link, const std::string& linkFile, const std::string& target,
                const std::string& folder, const std::string& arguments, const std::string& icon) {
  EXPECT_EQ(link.linkFile, linkFile);
  EXPECT_EQ(link.target, target);
  EXPECT_EQ(link.workingFolder, folder);
  EXPECT_EQ(link.arguments, arguments);
  EXPECT_EQ(link.iconFile, icon);
  EXPECT_EQ(link.iconIndex, 0);
}

TEST_F(StartMenuLinksTest, AllSixInTheirOrder) {
  record.config.exe = "tools\\Viewer.App.exe";
  record.config.help = "doc\\help.chm";
  record.config.url = "http://example.org/";
  record.config.iUpdater = 1;
  record.config.unistall = 1;
  // Surrounding blanks in the link-name texts are expected to be trimmed, giving "Help.lnk" and
  // "Remove My App.lnk".
  texts.install.helpLinkName = "  Help  ";
  texts.install.uninstallLinkName = " Remove My App ";
  const std::vector<ShellLinkRequest> links = StartMenuLinks(record, texts);
  ASSERT_EQ(links.size(), 6u);
  const std::string s = record.startMenuFolder, i = record.installFolder;
  ExpectLink(links[0], s + "My App.lnk", i + "MyApp.exe", i, "-fast", "|");
  // The link is named after the file name up to its first dot, so "Viewer.App.exe" gives
  // "Viewer.lnk". Its working folder is the install folder plus the entry's folder part.
  ExpectLink(links[1], s + "Viewer.lnk", i + "tools\\Viewer.App.exe", i + "tools\\", "", "|");
  ExpectLink(links[2], s + "Help.lnk", i + "doc\\help.chm", i, "", "|");
  // The homepage link targets the URL itself, has no working folder and takes its icon from the
  // fixed url.dll path instead of "|".
  ExpectLink(links[3], s + "Homepage.lnk", "http://example.org/", "", "", "C:\\WINDOWS\\system32\\url.dll");
  // The updater and uninstall targets are fixed file names in the install folder, independent of
  // the config.
  ExpectLink(links[4], s + "InternetUpdater.lnk", i + "qvIUpdater.exe", i, "", "|");
  ExpectLink(links[5], s + "Remove My App.lnk", i + "Uninstall.exe", i, "", "|");

  // The names agree with those uninstall.dat records.
  const StartMenuLinkFiles files = StartMenuLinkFilesOf(s, record.programLinkName, record.config.exe, texts);
  EXPECT_EQ(files.program, links[0].linkFile);
  EXPECT_EQ(files.addExe, links[1].linkFile);
  EXPECT_EQ(files.help, links[2].linkFile);
  EXPECT_EQ(files.homepage, links[3].linkFile);
  EXPECT_EQ(files.iUpdater, links[4].linkFile);
  EXPECT_EQ(files.uninstall, links[5].linkFile);
}

TEST_F(StartMenuLinksTest, OnlyTheConfiguredOnes) {
  struct Case {
    const char* progExe;
    const char* exe;
    uint8_t iUpdater;
    uint8_t unistall;
    std::vector<std::string> names;
  };
  // Help and homepage never appear here because the fixture leaves their config values empty. The
  // uninstall link takes its name from the text table's default "Uninstall". ".hidden" has nothing
  // before its first dot and so gives ".lnk".
  const Case cases[] = {
      {"MyApp.exe", "", 0, 0, {"My App.lnk"}},
      {"", "", 0, 0, {}},  // no program link, even with a ProgLink
      {"", "Tool", 0, 1, {"Tool.lnk", "Uninstall.lnk"}},
      {"MyApp.exe", ".hidden", 1, 0, {"My App.lnk", ".lnk", "InternetUpdater.lnk"}},
  };
  for (const Case& c : cases) {
    record.config.progExe = c.progExe;
    record.config.exe = c.exe;
    record.config.iUpdater = c.iUpdater;
    record.config.unistall = c.unistall;
    std::vector<std::string> names;
    for (const ShellLinkRequest& link : StartMenuLinks(record, texts)) {
      // Cuts off the start-menu folder so only the link names are compared; this assumes every
      // link file starts with that folder.
      names.push_back(link.linkFile.substr(record.startMenuFolder.size()));
    }
    EXPECT_EQ(names, c.names) << c.progExe << " / " << c.exe;
  }
}

TEST_F(StartMenuLinksTest, DesktopLink) {
  // Expected to reuse the main program link's target, working folder and parameter, placing only
  // the .lnk in the given folder.
  const ShellLinkRequest link = DesktopLink(record, "C:\\Users\\ann\\Desktop\\");
  ExpectLink(link, "C:\\Users\\ann\\Desktop\\My App.lnk", "C:\\Apps\\My App\\MyApp.exe", "C:\\Apps\\My App\\",
             "-fast", "|");
}

TEST(UpdaterLanguage, SourceIsNamedAfterTheLanguageFile) {
  EXPECT_EQ(UpdaterLanguageSource("C:\\T\\{G}\\", "german.lng"), "C:\\T\\{G}\\german.upd");
  // The ".upd" name replaces the language file name from its first dot, so "en.us.lng" gives
  // "en.upd", and an empty name leaves just ".upd".
  EXPECT_EQ(UpdaterLanguageSource("C:\\T\\{G}\\", "en.us.lng"), "C:\\T\\{G}\\en.upd");
  EXPECT_EQ(UpdaterLanguageSource("C:\\T\\{G}\\", ""), "C:\\T\\{G}\\.upd");
}

}  // namespace
}  // namespace qv
