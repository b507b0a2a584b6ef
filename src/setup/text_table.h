#pragma once
// The text table: every text the installer shows, and the texts it hands on
// to the separate uninstaller, one field per group and key of the language
// file. Each text has a built-in English default; six defaults are composed
// from the program title and version, so they stay empty until
// LoadLanguageTexts has run.
//
// The table is filled once at start-up and read-only afterwards; readers take
// their text straight from the field (texts.buttons.next).
#include <cstddef>
#include <string>

namespace qv {

class PreferenceFile;

// Each field is named for what its text is for; the comment names its key in
// the language file (the table in text_table.cpp reads it by that key).
struct InstallTexts {
  std::string diskSpaceLabel;       // Msg0
  std::string copyFilesStep;        // Msg1
  std::string desktopIconStep;      // Msg2
  std::string startMenuStep;        // Msg3
  std::string additionalLinksStep;  // Msg6
  std::string completed;            // Ready
  std::string helpLinkName;         // Help
  std::string homepageLinkName;     // Homepage
  std::string uninstallLinkName;    // Uninstall
};

struct Page01Texts {
  std::string welcomeTitle;     // Titel; composed; "|" becomes a line feed
  std::string welcomeMessage;   // Msg1; composed
  std::string continueHint;     // Msg2
  std::string closeOthersHint;  // Msg3
  std::string copyrightNote;    // CopyRight; shown under the welcome text; empty by default
};

struct Page02Texts {
  std::string licenceTitle;    // Titel
  std::string licenceMessage;  // Msg
  std::string acceptLicence;   // AcceptYes
  std::string declineLicence;  // AcceptNo
};

struct Page03Texts {
  std::string settingsTitle;         // Titel
  std::string settingsMessage;       // Msg
  std::string programFolderLabel;    // ProgDir
  std::string startMenuFolderLabel;  // MenuDir
  std::string noStartMenuOption;     // NoStartMenu
  std::string desktopIconOption;     // DesktopIcon
};

struct Page04Texts {
  std::string infoTitle;    // Titel
  std::string infoMessage;  // Msg
};

struct Page05Texts {
  std::string installTitle;      // Titel1; composed; "|" becomes a line feed
  std::string installMessage;    // Msg
  std::string installStatus;     // Install; composed
  std::string runProgramOption;  // RunProg
  std::string installCompleted;  // Ready
};

struct RequesterTexts {
  std::string startMenuErrorTitle;    // RQ1_Titel
  std::string startMenuErrorMessage;  // RQ1_Msg
  std::string folderChooserTitle;     // RQ2_Titel
  std::string browserTitle;           // RQ3_Titel
  std::string currentUserOption;      // RQ3_User
  std::string allUsersOption;         // RQ3_AllUsers
  std::string runningWarningTitle;    // RQ4_Titel
  std::string runningWarningMessage;  // RQ4_Msg; composed
  std::string runningWarningHint;     // RQ4_Msg2
  std::string associationTitle;       // RQ5_Titel
  std::string associationQuestion;    // RQ5_Msg; keeps its "$Extension" placeholder
  std::string copyErrorTitle;         // RQ6_Titel
  std::string copyErrorMessage;       // RQ6_Msg
  std::string loginErrorTitle;        // RQ7_Titel
  std::string loginErrorMessage;      // RQ7_Msg
  std::string filesInUseTitle;        // InUse_Titel
  std::string filesInUseMessage;      // InUse_Msg
  std::string newerInstalledTitle;    // RQ8_Titel
  std::string newerInstalledMessage;  // RQ8_Msg; composed; keeps its "$Version" placeholder (the installed version)
  std::string folderErrorTitle;       // RQ9_Titel
  std::string folderErrorMessage;     // RQ9_Msg
};

struct FileVersionTexts {
  std::string windowTitle;       // Window
  std::string currentFileFrame;  // FrameOld
  std::string newFileFrame;      // FrameNew
  std::string replaceQuestion;   // Msg
  std::string versionLabel;      // Version
  std::string languageLabel;     // Lang
  std::string descriptionLabel;  // Desc
  std::string notAvailable;      // NotAvailable
};

struct LoginAdminTexts {
  std::string windowTitle;    // Window
  std::string userLabel;      // User
  std::string passwordLabel;  // Password
};

struct StartMenuTexts {
  std::string updaterLinkName;  // IUpdater
};

struct ButtonTexts {
  std::string login, next, back, apply, cancel, change, install, finish, yes, no;
  std::string retry, closePrograms, continueAnyway;  // the files-in-use window
};

// The uninstaller's texts, which uninstall.dat carries in its group Language.
struct UninstallerTexts {
  std::string windowTitle;        // Titel
  std::string removalMessage;     // Msg
  std::string versionLabel;       // Version
  std::string programPrompt;      // UninstInfo: put before the program's name
  std::string deleteAllOption;    // DelAll
  std::string removalImpossible;  // Error
  std::string removalCompleted;   // Status
  std::string okButton;           // OK
  std::string cancelButton;       // Cancel
  std::string readyStatus;        // Ready
};

struct TextTable {
  // Every text at its fixed default; the composed ones stay empty.
  TextTable();

  InstallTexts install;
  Page01Texts page01;
  Page02Texts page02;
  Page03Texts page03;
  Page04Texts page04;
  Page05Texts page05;
  RequesterTexts requester;
  FileVersionTexts fileVersion;
  LoginAdminTexts loginAdmin;
  StartMenuTexts startMenu;
  ButtonTexts buttons;
  UninstallerTexts uninstaller;
};

// Fills the whole table from the language file at `path` (a preference file),
// group by group in reading order. A key the file lacks takes its default; the
// composed defaults are built from `title` and `version` right before their
// read. A missing or unreadable file gives every default. `ini` is the run's
// one preference-file object; it is closed again before returning, and nothing
// is written back.
void LoadLanguageTexts(PreferenceFile& ini, const std::string& path, const std::string& title,
                       const std::string& version, TextTable& texts);

// The texts by group and key, in reading order, for code that walks the table
// (the uninstall data copies texts by name) and for tests.
struct TextName {
  const char* group;
  const char* key;
};
size_t TextCount();
TextName TextNameAt(size_t index);  // index < TextCount()
const std::string& TextAt(const TextTable& texts, size_t index);
std::string& TextAt(TextTable& texts, size_t index);
// The default of a text for the given program title and version, as read
// (before "|" becomes a line break).
std::string TextDefaultAt(size_t index, const std::string& title, const std::string& version);
// The text named group.key, or nullptr; names compare without regard to ASCII case.
const std::string* FindText(const TextTable& texts, const std::string& group, const std::string& key);

// The installer-making tool's own name, which a few defaults carry.
constexpr char kToolName[] = "Quorvel";
// True when the default of a text names the tool itself, whatever the program
// is called: an end user who reads it learns the tool's name instead of the
// program's, unless the language file sets the text.
bool TextDefaultNamesTool(size_t index);

}  // namespace qv
