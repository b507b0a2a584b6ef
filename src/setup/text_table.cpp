/*
 * Drives every text of TextTable from one array, kTexts. Each row names a language-file group and
 * key, an accessor for the row's field, and either a fixed default or a composer that builds the
 * default from the program title and version. The constructor, LoadLanguageTexts and the
 * index-based lookups all walk that same array, so a row's position is its text index for
 * TextNameAt, TextAt and TextDefaultAt. A new text needs a field in a struct of text_table.h and
 * one row here, placed in its group's reading order.
 */
#include "setup/text_table.h"

#include "setup/uninstall_dat_keys.h"

#include <algorithm>
#include <iterator>

#include "platform/ini_file.h"

namespace qv {

namespace {

using Composer = std::string (*)(const std::string& title, const std::string& version);

// Composers build the defaults that depend on the program; the ones that ignore the version leave
// that parameter unnamed. For title "Foo", WelcomeTitle gives "Welcome to the installation
// of|'Foo'", and its row sets pipeBreaksLine, so the "|" later becomes a line break.
std::string WelcomeTitle(const std::string& title, const std::string&) {
  return "Welcome to the installation of|'" + title + "'";
}
std::string WelcomeMessage(const std::string& title, const std::string& version) {
  return "Quorvel will now install '" + title + "' version " + version + " on your computer.";
}
std::string InstallTitle(const std::string& title, const std::string&) { return "Installation of|'" + title + "'"; }
std::string InstallStatus(const std::string& title, const std::string&) { return "Install Program '" + title + "'"; }
std::string RunningWarning(const std::string& title, const std::string&) {
  return "Close Program '" + title + "' first!";
}
// The literal "$Version" stays in the text as it is, while `version` is filled in. Title "Foo" and
// version "2.1" give "A newer version of 'Foo' ($Version) is installed. Version 2.1 is not
// installed over it."
std::string NewerInstalled(const std::string& title, const std::string& version) {
  return "A newer version of '" + title + "' ($Version) is installed. Version " + version +
         " is not installed over it.";
}

// The field of a text: one group member of the table, one text of the group.
template <auto Group, auto Field>
std::string& FieldOf(TextTable& t) {
  // Group is a pointer to a TextTable member such as &TextTable::install, and Field is a pointer
  // to a std::string member of that group's struct. Applying both in turn yields a reference into
  // `t`, so one plain function-pointer type covers every field of every group.
  return (t.*Group).*Field;
}

// One row of kTexts. `field` returns the row's string inside whichever table it is given, so the
// same row serves the constructor, the loader and TextAt.
struct TextEntry {
  const char* group;
  const char* key;
  std::string& (*field)(TextTable&);
  const char* fixedDefault;  // used when `compose` is null
  Composer compose;
  // Shown in a multi-line label, where "|" stands for a line break wherever it
  // came from (language file, default or program title).
  bool pipeBreaksLine;
};

// Both macros take the member and field names bare and form the accessor from them, so a misspelt
// member or field fails to compile. QV_TEXT leaves compose null and pipeBreaksLine false.
// QV_COMPOSED stores an empty fixed default, which the functions below skip because compose is
// set.
#define QV_TEXT(group, member, field, key, text) \
  TextEntry { group, key, &FieldOf<&TextTable::member, &decltype(TextTable::member)::field>, text, nullptr, false }
#define QV_COMPOSED(group, member, field, key, composer, breaks) \
  TextEntry { group, key, &FieldOf<&TextTable::member, &decltype(TextTable::member)::field>, "", composer, breaks }

// Groups in reading order, each group's keys in reading order.
const TextEntry kTexts[] = {
    QV_TEXT("Install", install, diskSpaceLabel, "Msg0", "Required disk space:"),
    QV_TEXT("Install", install, copyFilesStep, "Msg1", "Copy Program Files"),
    QV_TEXT("Install", install, desktopIconStep, "Msg2", "Create Desktop Icon"),
    QV_TEXT("Install", install, startMenuStep, "Msg3", "Create Startmenu Shortcuts"),
    QV_TEXT("Install", install, additionalLinksStep, "Msg6", "Create additional Links"),
    QV_TEXT("Install", install, completed, "Ready", "Completed"),
    QV_TEXT("Install", install, helpLinkName, "Help", "Help"),
    QV_TEXT("Install", install, homepageLinkName, "Homepage", "Homepage"),
    QV_TEXT("Install", install, uninstallLinkName, "Uninstall", "Uninstall"),

    QV_COMPOSED("Page01", page01, welcomeTitle, "Titel", WelcomeTitle, true),
    QV_COMPOSED("Page01", page01, welcomeMessage, "Msg1", WelcomeMessage, false),
    QV_TEXT("Page01", page01, continueHint, "Msg2", "Click 'Next' to continue installation."),
    QV_TEXT("Page01", page01, closeOthersHint, "Msg3", "Please close all other applications before continuing."),
    QV_TEXT("Page01", page01, copyrightNote, "CopyRight", ""),

    QV_TEXT("Page02", page02, licenceTitle, "Titel", "Licence Agreement"),
    QV_TEXT("Page02", page02, licenceMessage, "Msg", "Please read the following information before continuing."),
    QV_TEXT("Page02", page02, acceptLicence, "AcceptYes", "I accept the agreement"),
    QV_TEXT("Page02", page02, declineLicence, "AcceptNo", "I do not accept the agreement"),

    QV_TEXT("Page03", page03, settingsTitle, "Titel", "Setup Settings"),
    QV_TEXT("Page03", page03, settingsMessage, "Msg", "Installation Directory, StartMenu Folder and Desktop Icon"),
    QV_TEXT("Page03", page03, programFolderLabel, "ProgDir", "Install program in this directory:"),
    QV_TEXT("Page03", page03, startMenuFolderLabel, "MenuDir", "StartMenu folder for Program Shortcuts:"),
    QV_TEXT("Page03", page03, noStartMenuOption, "NoStartMenu", "Create no startmenu entry."),
    QV_TEXT("Page03", page03, desktopIconOption, "DesktopIcon", "Create a desktop icon"),

    QV_TEXT("Page04", page04, infoTitle, "Titel", "Information"),
    QV_TEXT("Page04", page04, infoMessage, "Msg", "A short description of the program"),

    QV_COMPOSED("Page05", page05, installTitle, "Titel1", InstallTitle, true),
    QV_TEXT("Page05", page05, installMessage, "Msg", "Click 'Install' to start installation!"),
    QV_COMPOSED("Page05", page05, installStatus, "Install", InstallStatus, false),
    QV_TEXT("Page05", page05, runProgramOption, "RunProg", "Start program after closing Quorvel."),
    QV_TEXT("Page05", page05, installCompleted, "Ready", "Installation completed"),

    QV_TEXT("Requester", requester, startMenuErrorTitle, "RQ1_Titel", "Select Start Menu Folder"),
    QV_TEXT("Requester", requester, startMenuErrorMessage, "RQ1_Msg", "No valid start menu folder."),
    QV_TEXT("Requester", requester, folderChooserTitle, "RQ2_Titel", "Please select a directory"),
    QV_TEXT("Requester", requester, browserTitle, "RQ3_Titel", "Select Directory"),
    QV_TEXT("Requester", requester, currentUserOption, "RQ3_User", "Current User"),
    QV_TEXT("Requester", requester, allUsersOption, "RQ3_AllUsers", "All Users"),
    QV_TEXT("Requester", requester, runningWarningTitle, "RQ4_Titel", "Quorvel - Warning"),
    QV_COMPOSED("Requester", requester, runningWarningMessage, "RQ4_Msg", RunningWarning, false),
    QV_TEXT("Requester", requester, runningWarningHint, "RQ4_Msg2", "Then press OK!"),
    QV_TEXT("Requester", requester, associationTitle, "RQ5_Titel", "Associate File Extension"),
    QV_TEXT("Requester", requester, associationQuestion, "RQ5_Msg",
            "Associate File Extension '$Extension' with the program?"),
    QV_TEXT("Requester", requester, copyErrorTitle, "RQ6_Titel", "Error - Copy File"),
    QV_TEXT("Requester", requester, copyErrorMessage, "RQ6_Msg", "Copying file(s) failed."),
    QV_TEXT("Requester", requester, loginErrorTitle, "RQ7_Titel", "Error - Login"),
    QV_TEXT("Requester", requester, loginErrorMessage, "RQ7_Msg", "Login failed."),
    QV_TEXT("Requester", requester, filesInUseTitle, "InUse_Titel", "Files in Use"),
    QV_TEXT("Requester", requester, filesInUseMessage, "InUse_Msg",
            "These programs use files that the installation replaces. Close them and press Retry, "
            "or let the installation close them. With Continue it goes on and reports the files it could not replace."),
    QV_TEXT("Requester", requester, newerInstalledTitle, "RQ8_Titel", "Newer Version Installed"),
    QV_COMPOSED("Requester", requester, newerInstalledMessage, "RQ8_Msg", NewerInstalled, false),
    QV_TEXT("Requester", requester, folderErrorTitle, "RQ9_Titel", "Installation Directory"),
    QV_TEXT("Requester", requester, folderErrorMessage, "RQ9_Msg",
            "Please enter a full path for the installation directory, with its drive (C:\\...) or server "
            "(\\\\server\\share\\...)."),

    QV_TEXT("FileVersion", fileVersion, windowTitle, "Window", "Copy File"),
    QV_TEXT("FileVersion", fileVersion, currentFileFrame, "FrameOld", "Current File Version"),
    QV_TEXT("FileVersion", fileVersion, newFileFrame, "FrameNew", "New File Version"),
    QV_TEXT("FileVersion", fileVersion, replaceQuestion, "Msg", "Replace the current file with this file version?"),
    QV_TEXT("FileVersion", fileVersion, versionLabel, "Version", "Version:"),
    QV_TEXT("FileVersion", fileVersion, languageLabel, "Lang", "Language:"),
    QV_TEXT("FileVersion", fileVersion, descriptionLabel, "Desc", "Description:"),
    QV_TEXT("FileVersion", fileVersion, notAvailable, "NotAvailable", "--- not available ---"),

    QV_TEXT("LoginAdmin", loginAdmin, windowTitle, "Window", "Login as administrator"),
    QV_TEXT("LoginAdmin", loginAdmin, userLabel, "User", "Username:"),
    QV_TEXT("LoginAdmin", loginAdmin, passwordLabel, "Password", "Password:"),

    QV_TEXT("StartMenu", startMenu, updaterLinkName, "IUpdater", "InternetUpdater"),

    QV_TEXT("Buttons", buttons, login, "Login", "Login"),
    QV_TEXT("Buttons", buttons, next, "Next", "Next"),
    QV_TEXT("Buttons", buttons, back, "Back", "Back"),
    QV_TEXT("Buttons", buttons, apply, "Apply", "Apply"),
    QV_TEXT("Buttons", buttons, cancel, "Cancel", "Cancel"),
    QV_TEXT("Buttons", buttons, change, "Change", "Change"),
    QV_TEXT("Buttons", buttons, install, "Install", "Install"),
    QV_TEXT("Buttons", buttons, finish, "Finish", "Exit"),
    QV_TEXT("Buttons", buttons, yes, "Yes", "Yes"),
    QV_TEXT("Buttons", buttons, no, "No", "No"),
    QV_TEXT("Buttons", buttons, retry, "Retry", "Retry"),
    QV_TEXT("Buttons", buttons, closePrograms, "ClosePrograms", "Close them"),
    QV_TEXT("Buttons", buttons, continueAnyway, "Continue", "Continue"),

    // The uninstaller's texts, with the defaults the uninstaller itself takes
    // for a key that uninstall.dat lacks.
    QV_TEXT("Uninstaller", uninstaller, windowTitle, "Titel", DefaultOf(UninstallDatKey::kTitel)),
    QV_TEXT("Uninstaller", uninstaller, removalMessage, "Msg", DefaultOf(UninstallDatKey::kMsg)),
    QV_TEXT("Uninstaller", uninstaller, versionLabel, "Version", DefaultOf(UninstallDatKey::kVersion)),
    QV_TEXT("Uninstaller", uninstaller, programPrompt, "UninstInfo", DefaultOf(UninstallDatKey::kUninstInfo)),
    QV_TEXT("Uninstaller", uninstaller, deleteAllOption, "DelAll", DefaultOf(UninstallDatKey::kDelAll)),
    QV_TEXT("Uninstaller", uninstaller, removalImpossible, "Error", DefaultOf(UninstallDatKey::kError)),
    QV_TEXT("Uninstaller", uninstaller, removalCompleted, "Status", DefaultOf(UninstallDatKey::kStatus)),
    QV_TEXT("Uninstaller", uninstaller, okButton, "OK", DefaultOf(UninstallDatKey::kOk)),
    QV_TEXT("Uninstaller", uninstaller, cancelButton, "Cancel", DefaultOf(UninstallDatKey::kCancel)),
    QV_TEXT("Uninstaller", uninstaller, readyStatus, "Ready", DefaultOf(UninstallDatKey::kReady)),
};

#undef QV_TEXT
#undef QV_COMPOSED

// The bound checked by every index-taking function below.
constexpr size_t kTextCount = std::size(kTexts);

// Compares a std::string with a NUL-terminated name, folding only ASCII A-Z to lowercase; other
// bytes must match exactly. The loop stops at the shorter end, and the final check rejects a
// prefix: "Msg" against "Msg1" stops with i == 3 while b[3] is '1', so the result is false.
bool SameAsciiName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

// Composed rows are skipped because their defaults need the title and version, which the
// constructor lacks. Those fields stay empty strings until LoadLanguageTexts writes them.
TextTable::TextTable() {
  for (const TextEntry& entry : kTexts) {
    if (entry.compose == nullptr) entry.field(*this) = entry.fixedDefault;
  }
}

void LoadLanguageTexts(PreferenceFile& ini, const std::string& path, const std::string& title,
                       const std::string& version, TextTable& texts) {
  // The file is closed at the end of this function.
  ini.OpenIniFile(path);
  // Holds the group selected last; SelectIniGroup is called only when a row's group differs by
  // text from it, so adjacent rows of one group share a single selection.
  const char* selected = nullptr;
  for (const TextEntry& entry : kTexts) {
    if (selected == nullptr || std::string(selected) != entry.group) {
      ini.SelectIniGroup(entry.group);
      selected = entry.group;
    }
    // The fallback is built anew for each row from this call's title and version. Title "Foo"
    // makes the fallback of Page05 Install "Install Program 'Foo'".
    const std::string fallback = entry.compose ? entry.compose(title, version) : std::string(entry.fixedDefault);
    std::string text = ini.ReadIniString(entry.key, fallback);
    // This replacement runs after reading, so a "|" from the language file breaks the line just as
    // one from the default or from the title does. Rows without the flag keep "|" as a character.
    if (entry.pipeBreaksLine) std::replace(text.begin(), text.end(), '|', '\n');
    // Every row is assigned, so a table loaded twice holds only the texts of the second load.
    entry.field(texts) = std::move(text);
  }
  ini.CloseIniFile();
}

size_t TextCount() { return kTextCount; }

TextName TextNameAt(size_t index) {
  // An index past the end gives empty names rather than reading past the array.
  if (index >= kTextCount) return TextName{"", ""};
  return TextName{kTexts[index].group, kTexts[index].key};
}

// An out-of-range index falls back to row 0, Install.Msg0, instead of reading past the array.
std::string& TextAt(TextTable& texts, size_t index) { return kTexts[index < kTextCount ? index : 0].field(texts); }

const std::string& TextAt(const TextTable& texts, size_t index) {
  // The field accessors take a mutable table; reading through them changes nothing.
  return TextAt(const_cast<TextTable&>(texts), index);
}

// An out-of-range index gives an empty string. No "|" replacement happens here, so the welcome
// title's default keeps its "|".
std::string TextDefaultAt(size_t index, const std::string& title, const std::string& version) {
  if (index >= kTextCount) return std::string();
  const TextEntry& entry = kTexts[index];
  return entry.compose ? entry.compose(title, version) : std::string(entry.fixedDefault);
}

// Page01.Msg1 composes to "Quorvel will now install '' version  on your computer.", which contains
// kToolName. Page05.Install gives "Install Program ''", which does not.
bool TextDefaultNamesTool(size_t index) {
  // Composed with an empty title and version: only what the default itself
  // says counts, not a program that happens to be called like the tool.
  return TextDefaultAt(index, std::string(), std::string()).find(kToolName) != std::string::npos;
}

// Linear search in table order that returns the first row whose group and key both match. The
// pointer refers into `texts` and lasts as long as that table.
const std::string* FindText(const TextTable& texts, const std::string& group, const std::string& key) {
  for (size_t i = 0; i < kTextCount; ++i) {
    if (SameAsciiName(group, kTexts[i].group) && SameAsciiName(key, kTexts[i].key)) return &TextAt(texts, i);
  }
  // Also reached when the group exists but the key does not belong to it.
  return nullptr;
}

}  // namespace qv
