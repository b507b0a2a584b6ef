/*
 * Tests the language text table: its fixed list of group/key names in reading order, the defaults,
 * and how LoadLanguageTexts fills the table from an optional language file. Six defaults are
 * composed from the program title and version while loading and stay empty before that. The
 * fixture writes the file content into a scratch folder, loads it through a PreferenceFile, then
 * reads texts back by name with FindText or through the named fields. A value from the file
 * replaces one text only. Lookups ignore case, a repeated key keeps its first value, and UTF-8
 * values are turned into single-byte text.
 */
#include "setup/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_test_files.h"
#include "platform/ini_file.h"

namespace qv {
namespace {

struct ExpectedText {
  const char* group;
  const char* key;
  // Defaults that embed the title or version are written here already composed for "T" and "V", so
  // they only match after loading.
  std::string text;  // as loaded without a language file, title "T" and version "V"
};

// Every text in reading order with its default as loaded for the title "T" and
// the version "V".
std::vector<ExpectedText> ExpectedDefaults() {
  // The order must equal the table's index order, since tests compare by index. The nine Install
  // texts come first, which puts Page01.Titel at index 9.
  return {
      {"Install", "Msg0", "Required disk space:"},
      {"Install", "Msg1", "Copy Program Files"},
      {"Install", "Msg2", "Create Desktop Icon"},
      {"Install", "Msg3", "Create Startmenu Shortcuts"},
      {"Install", "Msg6", "Create additional Links"},
      {"Install", "Ready", "Completed"},
      {"Install", "Help", "Help"},
      {"Install", "Homepage", "Homepage"},
      {"Install", "Uninstall", "Uninstall"},
      {"Page01", "Titel", "Welcome to the installation of\n'T'"},
      {"Page01", "Msg1", "Quorvel will now install 'T' version V on your computer."},
      {"Page01", "Msg2", "Click 'Next' to continue installation."},
      {"Page01", "Msg3", "Please close all other applications before continuing."},
      {"Page01", "CopyRight", ""},
      {"Page02", "Titel", "Licence Agreement"},
      {"Page02", "Msg", "Please read the following information before continuing."},
      {"Page02", "AcceptYes", "I accept the agreement"},
      {"Page02", "AcceptNo", "I do not accept the agreement"},
      {"Page03", "Titel", "Setup Settings"},
      {"Page03", "Msg", "Installation Directory, StartMenu Folder and Desktop Icon"},
      {"Page03", "ProgDir", "Install program in this directory:"},
      {"Page03", "MenuDir", "StartMenu folder for Program Shortcuts:"},
      {"Page03", "NoStartMenu", "Create no startmenu entry."},
      {"Page03", "DesktopIcon", "Create a desktop icon"},
      {"Page04", "Titel", "Information"},
      {"Page04", "Msg", "A short description of the program"},
      {"Page05", "Titel1", "Installation of\n'T'"},
      {"Page05", "Msg", "Click 'Install' to start installation!"},
      {"Page05", "Install", "Install Program 'T'"},
      {"Page05", "RunProg", "Start program after closing Quorvel."},
      {"Page05", "Ready", "Installation completed"},
      {"Requester", "RQ1_Titel", "Select Start Menu Folder"},
      {"Requester", "RQ1_Msg", "No valid start menu folder."},
      {"Requester", "RQ2_Titel", "Please select a directory"},
      {"Requester", "RQ3_Titel", "Select Directory"},
      {"Requester", "RQ3_User", "Current User"},
      {"Requester", "RQ3_AllUsers", "All Users"},
      {"Requester", "RQ4_Titel", "Quorvel - Warning"},
      {"Requester", "RQ4_Msg", "Close Program 'T' first!"},
      {"Requester", "RQ4_Msg2", "Then press OK!"},
      {"Requester", "RQ5_Titel", "Associate File Extension"},
      {"Requester", "RQ5_Msg", "Associate File Extension '$Extension' with the program?"},
      {"Requester", "RQ6_Titel", "Error - Copy File"},
      {"Requester", "RQ6_Msg", "Copying file(s) failed."},
      {"Requester", "RQ7_Titel", "Error - Login"},
      {"Requester", "RQ7_Msg", "Login failed."},
      {"Requester", "InUse_Titel", "Files in Use"},
      {"Requester", "InUse_Msg",
       "These programs use files that the installation replaces. Close them and press Retry, or let the "
       "installation close them. With Continue it goes on and reports the files it could not replace."},
      {"Requester", "RQ8_Titel", "Newer Version Installed"},
      {"Requester", "RQ8_Msg", "A newer version of 'T' ($Version) is installed. Version V is not installed over it."},
      {"Requester", "RQ9_Titel", "Installation Directory"},
      {"Requester", "RQ9_Msg",
       "Please enter a full path for the installation directory, with its drive (C:\\...) or server "
       "(\\\\server\\share\\...)."},
      {"FileVersion", "Window", "Copy File"},
      {"FileVersion", "FrameOld", "Current File Version"},
      {"FileVersion", "FrameNew", "New File Version"},
      {"FileVersion", "Msg", "Replace the current file with this file version?"},
      {"FileVersion", "Version", "Version:"},
      {"FileVersion", "Lang", "Language:"},
      {"FileVersion", "Desc", "Description:"},
      {"FileVersion", "NotAvailable", "--- not available ---"},
      {"LoginAdmin", "Window", "Login as administrator"},
      {"LoginAdmin", "User", "Username:"},
      {"LoginAdmin", "Password", "Password:"},
      {"StartMenu", "IUpdater", "InternetUpdater"},
      {"Buttons", "Login", "Login"},
      {"Buttons", "Next", "Next"},
      {"Buttons", "Back", "Back"},
      {"Buttons", "Apply", "Apply"},
      {"Buttons", "Cancel", "Cancel"},
      {"Buttons", "Change", "Change"},
      {"Buttons", "Install", "Install"},
      {"Buttons", "Finish", "Exit"},
      {"Buttons", "Yes", "Yes"},
      {"Buttons", "No", "No"},
      {"Buttons", "Retry", "Retry"},
      {"Buttons", "ClosePrograms", "Close them"},
      {"Buttons", "Continue", "Continue"},
      {"Uninstaller", "Titel", "uninstall Program"},
      {"Uninstaller", "Msg", "Program files And registry entries will be removed."},
      {"Uninstaller", "Version", "Version"},
      {"Uninstaller", "UninstInfo", "Remove the following Program from your computer:"},
      {"Uninstaller", "DelAll", "Delete all(!) files in the directory (including user files)."},
      {"Uninstaller", "Error", "Uninstalling Program Not possible."},
      {"Uninstaller", "Status", "Uninstalling completed."},
      {"Uninstaller", "OK", "OK"},
      {"Uninstaller", "Cancel", "Cancel"},
      {"Uninstaller", "Ready", "Ready"},
  };
}

bool IsComposed(const ExpectedText& e) {
  // Exactly the six defaults built from the title or version. Page05.RunProg and
  // Requester.RQ4_Titel name the tool but are fixed, so they are not listed here.
  const std::string name = std::string(e.group) + "." + e.key;
  return name == "Page01.Titel" || name == "Page01.Msg1" || name == "Page05.Titel1" || name == "Page05.Install" ||
         name == "Requester.RQ4_Msg" || name == "Requester.RQ8_Msg";
}

class TextTableTest : public ::testing::Test {
 protected:
  // Loads a language file with the given content, or no file when `content` is null.
  void Load(const char* content, const std::string& title = "T", const std::string& version = "V") {
    // Without content, the folder path is passed instead of a file, so loading finds no language
    // file and must fall back to the defaults.
    const std::string path = content ? scratch.Write("lang.lng", content) : scratch.Folder();
    LoadLanguageTexts(ini, path, title, version, texts);
  }
  // Every text except `group.key` has its default (title "T", version "V").
  void ExpectDefaultsExcept(const std::string& group, const std::string& key) {
    // The empty group and key in ExpectDefaultsExcept("", "") match no entry, so every text is
    // checked.
    for (const ExpectedText& e : ExpectedDefaults()) {
      if (group == e.group && key == e.key) continue;
      // Dereferences without a null check; the test before loading asserts that every listed name
      // is found.
      EXPECT_EQ(*FindText(texts, e.group, e.key), e.text) << e.group << "." << e.key;
    }
  }

  testing::ScratchFolder scratch;
  PreferenceFile ini;
  TextTable texts;
};

TEST_F(TextTableTest, TheTableListsEveryTextInReadingOrder) {
  const std::vector<ExpectedText> expected = ExpectedDefaults();
  // The count and names must agree one-to-one, so adding a text to the table without adding it
  // here fails this test.
  ASSERT_EQ(TextCount(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_STREQ(TextNameAt(i).group, expected[i].group) << i;
    EXPECT_STREQ(TextNameAt(i).key, expected[i].key) << i;
  }
}

TEST_F(TextTableTest, BeforeLoadingFixedDefaultsAreSetAndComposedOnesEmpty) {
  for (const ExpectedText& e : ExpectedDefaults()) {
    const std::string* text = FindText(texts, e.group, e.key);
    ASSERT_NE(text, nullptr) << e.group << "." << e.key;
    // Composed texts only get a value while loading, so before any load they are expected to be
    // empty rather than holding a half-built string.
    EXPECT_EQ(*text, IsComposed(e) ? std::string() : e.text) << e.group << "." << e.key;
  }
  EXPECT_EQ(texts.requester.copyErrorTitle, "Error - Copy File");
  EXPECT_EQ(texts.loginAdmin.windowTitle, "Login as administrator");
}

TEST_F(TextTableTest, WithoutALanguageFileEveryTextHasItsDefault) {
  Load(nullptr);
  ExpectDefaultsExcept("", "");
  // Loading without a file leaves the preference file closed; the junk-file test expects the same
  // after a failed or finished read.
  EXPECT_FALSE(ini.IsOpen());
}

TEST_F(TextTableTest, NamedFieldsHoldTheirTexts) {
  // Title and version reach every composed text, while fields with fixed defaults are unaffected.
  Load(nullptr, "MyApp", "2.1");
  EXPECT_EQ(texts.page01.welcomeTitle, "Welcome to the installation of\n'MyApp'");
  EXPECT_EQ(texts.page01.welcomeMessage, "Quorvel will now install 'MyApp' version 2.1 on your computer.");
  EXPECT_EQ(texts.page05.installStatus, "Install Program 'MyApp'");
  EXPECT_EQ(texts.requester.runningWarningMessage, "Close Program 'MyApp' first!");
  EXPECT_EQ(texts.buttons.finish, "Exit");
  EXPECT_EQ(texts.fileVersion.versionLabel, "Version:");
  EXPECT_EQ(texts.uninstaller.versionLabel, "Version");
  EXPECT_EQ(texts.install.completed, "Completed");
  EXPECT_EQ(texts.page05.installCompleted, "Installation completed");
  EXPECT_EQ(texts.uninstaller.readyStatus, "Ready");
  EXPECT_EQ(texts.startMenu.updaterLinkName, "InternetUpdater");
}

TEST_F(TextTableTest, OneKeyChangesOneText) {
  Load("[Buttons]\nNext=Weiter\n");
  EXPECT_EQ(texts.buttons.next, "Weiter");
  ExpectDefaultsExcept("Buttons", "Next");
}

TEST_F(TextTableTest, AnEmptyValueGivesTheEmptyText) {
  // An empty value overrides the default; it does not count as absent.
  Load("[Buttons]\nNext=\n");
  EXPECT_EQ(texts.buttons.next, "");
}

TEST_F(TextTableTest, GroupAndKeyMatchWithoutRegardToCase) {
  Load("[buttons]\nNEXT=Go\n");
  EXPECT_EQ(texts.buttons.next, "Go");
}

TEST_F(TextTableTest, EmptyVersionLeavesTwoBlanks) {
  Load(nullptr, "T", "");
  // The version is inserted as is between its two surrounding blanks, so an empty version leaves
  // both of them.
  EXPECT_EQ(texts.page01.welcomeMessage, "Quorvel will now install 'T' version  on your computer.");
}

TEST_F(TextTableTest, BarInTheTitleBreaksOnlyTheTwoTitles) {
  // A bar in the title becomes a line break only in the two window titles; the other composed
  // texts show it unchanged.
  Load(nullptr, "My|App", "1");
  EXPECT_EQ(texts.page01.welcomeTitle, "Welcome to the installation of\n'My\nApp'");
  EXPECT_EQ(texts.page05.installTitle, "Installation of\n'My\nApp'");
  EXPECT_EQ(texts.page01.welcomeMessage, "Quorvel will now install 'My|App' version 1 on your computer.");
  EXPECT_EQ(texts.page05.installStatus, "Install Program 'My|App'");
  EXPECT_EQ(texts.requester.runningWarningMessage, "Close Program 'My|App' first!");
}

TEST_F(TextTableTest, BarsFromTheLanguageFile) {
  // In those two titles every bar in a value from the file becomes a line break, so "||" gives two
  // breaks and a lone bar gives "\n". Bars in any other text are kept.
  Load("[Page01]\nTitel=a|b||c\nMsg2=x|y\n[Page05]\nTitel1=|\n[Buttons]\nNext=<|>\n");
  EXPECT_EQ(texts.page01.welcomeTitle, "a\nb\n\nc");
  EXPECT_EQ(texts.page05.installTitle, "\n");
  EXPECT_EQ(texts.page01.continueHint, "x|y");
  EXPECT_EQ(texts.buttons.next, "<|>");
}

TEST_F(TextTableTest, SameKeyInDifferentGroupsIsATextOfItsOwn) {
  // Texts are found by group and key together, so a key repeated in another group overrides only
  // the text in its own group.
  Load("[FileVersion]\nVersion=Fassung:\n[Page05]\nReady=Fertig\n");
  EXPECT_EQ(texts.fileVersion.versionLabel, "Fassung:");
  EXPECT_EQ(texts.uninstaller.versionLabel, "Version");
  EXPECT_EQ(texts.page05.installCompleted, "Fertig");
  EXPECT_EQ(texts.install.completed, "Completed");
  EXPECT_EQ(texts.uninstaller.readyStatus, "Ready");
}

TEST_F(TextTableTest, CopyRightIsReadFromPage01) {
  Load("[Page01]\nCopyRight=(c) 2024 Ann\n[Page02]\nCopyRight=elsewhere\n");
  EXPECT_EQ(texts.page01.copyrightNote, "(c) 2024 Ann");
}

TEST_F(TextTableTest, PlaceholdersStayInPlace) {
  // Values from the file are not composed, so a placeholder such as "$Titel" stays literal.
  // "$Extension" in the default is likewise left for later replacement.
  Load("[Requester]\nRQ4_Msg=Schliessen Sie '$Titel'!\n");
  EXPECT_EQ(texts.requester.runningWarningMessage, "Schliessen Sie '$Titel'!");
  EXPECT_EQ(texts.requester.associationQuestion, "Associate File Extension '$Extension' with the program?");
}

TEST_F(TextTableTest, TheFirstOfTwoKeysCounts) {
  // With the key repeated, the earlier value wins.
  Load("[Buttons]\nBack=First\nBack=Second\n");
  EXPECT_EQ(texts.buttons.back, "First");
}

TEST_F(TextTableTest, Utf8FileValuesBecomeSingleByteText) {
  // "Zurück" in UTF-8, and a value holding U+20AC (euro sign), above U+00FF.
  Load("\xEF\xBB\xBF[Buttons]\nBack=Zur\xC3\xBC" "ck\nNext=\xE2\x82\xAC\n");
  // The leading byte order mark does not hide the group, and a character that fits in one byte is
  // converted to that byte.
  EXPECT_EQ(texts.buttons.back, "Zur\xFC" "ck");
  // A value holding a character with no single-byte form becomes wholly empty instead of partly
  // converted.
  EXPECT_EQ(texts.buttons.next, "");
}

TEST_F(TextTableTest, FindTextIgnoresCaseAndKnowsOnlyTableNames) {
  Load(nullptr);
  ASSERT_NE(FindText(texts, "buttons", "NEXT"), nullptr);
  // The pointer is to the named field itself, so writing through FindText changes the table.
  EXPECT_EQ(FindText(texts, "buttons", "NEXT"), &texts.buttons.next);
  EXPECT_EQ(FindText(texts, "Buttons", "Nex"), nullptr);
  EXPECT_EQ(FindText(texts, "Button", "Next"), nullptr);
}

TEST_F(TextTableTest, TextDefaultAtFollowsTheTitleAndVersion) {
  // TextDefaultAt returns the raw default with bars kept and the title inserted; turning bars into
  // breaks happens only while loading. An index past the end gives an empty default and an empty
  // group name.
  EXPECT_EQ(TextDefaultAt(9, "A|B", "1"), "Welcome to the installation of|'A|B'");
  EXPECT_EQ(TextDefaultAt(TextCount(), "A", "1"), "");
  EXPECT_STREQ(TextNameAt(TextCount()).group, "");
}

// The defaults that would show the tool's name to the end user, whatever the
// program is called; a program named like the tool does not count.
TEST_F(TextTableTest, DefaultsThatNameTheToolAreKnown) {
  std::vector<std::string> naming;
  for (size_t i = 0; i < TextCount(); ++i) {
    // Collects table names in index order so the list compares in reading order.
    if (TextDefaultNamesTool(i)) naming.push_back(std::string(TextNameAt(i).group) + "." + TextNameAt(i).key);
  }
  EXPECT_EQ(naming, (std::vector<std::string>{"Page01.Msg1", "Page05.RunProg", "Requester.RQ4_Titel"}));
  // An index past the end is expected to report false.
  EXPECT_FALSE(TextDefaultNamesTool(TextCount()));
}

TEST_F(TextTableTest, ArbitraryFileContentLoadsWithoutHarm) {
  std::string junk = "[Buttons]\nNext=";
  // Appends 20000 bytes from the repeating pattern (i * 37 + 11) mod 256, which includes zero
  // bytes, control bytes and invalid UTF-8.
  for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
  LoadLanguageTexts(ini, scratch.Write("junk.lng", junk), "T", "V", texts);
  // After content that cannot be read, the loaded defaults are expected to remain in place.
  EXPECT_EQ(texts.install.diskSpaceLabel, "Required disk space:");
  EXPECT_FALSE(ini.IsOpen());
}

}  // namespace
}  // namespace qv
