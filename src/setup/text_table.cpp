#include "setup/text_table.h"

#include <algorithm>
#include <iterator>

#include "platform/ini_file.h"

namespace qv {

namespace {

using Composer = std::string (*)(const std::string& title, const std::string& version);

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

// The field of a text: one group member of the table, one text of the group.
template <auto Group, auto Field>
std::string& FieldOf(TextTable& t) {
  return (t.*Group).*Field;
}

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

#define QV_TEXT(group, member, field, key, text) \
  TextEntry { group, key, &FieldOf<&TextTable::member, &decltype(TextTable::member)::field>, text, nullptr, false }
#define QV_COMPOSED(group, member, field, key, composer, breaks) \
  TextEntry { group, key, &FieldOf<&TextTable::member, &decltype(TextTable::member)::field>, "", composer, breaks }

// Groups in reading order, each group's keys in reading order.
const TextEntry kTexts[] = {
    QV_TEXT("Install", install, msg0, "Msg0", "Required disk space:"),
    QV_TEXT("Install", install, msg1, "Msg1", "Copy Program Files"),
    QV_TEXT("Install", install, msg2, "Msg2", "Create Desktop Icon"),
    QV_TEXT("Install", install, msg3, "Msg3", "Create Startmenu Shortcuts"),
    QV_TEXT("Install", install, msg6, "Msg6", "Create additional Links"),
    QV_TEXT("Install", install, ready, "Ready", "Completed"),
    QV_TEXT("Install", install, help, "Help", "Help"),
    QV_TEXT("Install", install, homepage, "Homepage", "Homepage"),
    QV_TEXT("Install", install, uninstall, "Uninstall", "Uninstall"),

    QV_COMPOSED("Page01", page01, titel, "Titel", WelcomeTitle, true),
    QV_COMPOSED("Page01", page01, msg1, "Msg1", WelcomeMessage, false),
    QV_TEXT("Page01", page01, msg2, "Msg2", "Click 'Next' to continue installation."),
    QV_TEXT("Page01", page01, msg3, "Msg3", "Please close all other applications before continuing."),
    QV_TEXT("Page01", page01, copyRight, "CopyRight", ""),

    QV_TEXT("Page02", page02, titel, "Titel", "Licence Agreement"),
    QV_TEXT("Page02", page02, msg, "Msg", "Please read the following information before continuing."),
    QV_TEXT("Page02", page02, acceptYes, "AcceptYes", "I accept the agreement"),
    QV_TEXT("Page02", page02, acceptNo, "AcceptNo", "I do not accept the agreement"),

    QV_TEXT("Page03", page03, titel, "Titel", "Setup Settings"),
    QV_TEXT("Page03", page03, msg, "Msg", "Installation Directory, StartMenu Folder and Desktop Icon"),
    QV_TEXT("Page03", page03, progDir, "ProgDir", "Install program in this directory:"),
    QV_TEXT("Page03", page03, menuDir, "MenuDir", "StartMenu folder for Program Shortcuts:"),
    QV_TEXT("Page03", page03, noStartMenu, "NoStartMenu", "Create no startmenu entry."),
    QV_TEXT("Page03", page03, desktopIcon, "DesktopIcon", "Create a desktop icon"),

    QV_TEXT("Page04", page04, titel, "Titel", "Information"),
    QV_TEXT("Page04", page04, msg, "Msg", "A short description of the program"),

    QV_COMPOSED("Page05", page05, titel1, "Titel1", InstallTitle, true),
    QV_TEXT("Page05", page05, msg, "Msg", "Click 'Install' to start installation!"),
    QV_COMPOSED("Page05", page05, install, "Install", InstallStatus, false),
    QV_TEXT("Page05", page05, runProg, "RunProg", "Start program after closing Quorvel."),
    QV_TEXT("Page05", page05, ready, "Ready", "Installation completed"),

    QV_TEXT("Requester", requester, rq1Titel, "RQ1_Titel", "Select Start Menu Folder"),
    QV_TEXT("Requester", requester, rq1Msg, "RQ1_Msg", "No valid start menu folder."),
    QV_TEXT("Requester", requester, rq2Titel, "RQ2_Titel", "Please select a directory"),
    QV_TEXT("Requester", requester, rq3Titel, "RQ3_Titel", "Select Directory"),
    QV_TEXT("Requester", requester, rq3User, "RQ3_User", "Current User"),
    QV_TEXT("Requester", requester, rq3AllUsers, "RQ3_AllUsers", "All Users"),
    QV_TEXT("Requester", requester, rq4Titel, "RQ4_Titel", "Quorvel - Warning"),
    QV_COMPOSED("Requester", requester, rq4Msg, "RQ4_Msg", RunningWarning, false),
    QV_TEXT("Requester", requester, rq4Msg2, "RQ4_Msg2", "Then press OK!"),
    QV_TEXT("Requester", requester, rq5Titel, "RQ5_Titel", "Associate File Extension"),
    QV_TEXT("Requester", requester, rq5Msg, "RQ5_Msg", "Associate File Extension '$Extension' with the program?"),
    QV_TEXT("Requester", requester, rq6Titel, "RQ6_Titel", "Error - Copy File"),
    QV_TEXT("Requester", requester, rq6Msg, "RQ6_Msg", "Copying file(s) failed."),
    QV_TEXT("Requester", requester, rq7Titel, "RQ7_Titel", "Error - Login"),
    QV_TEXT("Requester", requester, rq7Msg, "RQ7_Msg", "Login failed."),

    QV_TEXT("FileVersion", fileVersion, window, "Window", "Copy File"),
    QV_TEXT("FileVersion", fileVersion, frameOld, "FrameOld", "Current File Version"),
    QV_TEXT("FileVersion", fileVersion, frameNew, "FrameNew", "New File Version"),
    QV_TEXT("FileVersion", fileVersion, msg, "Msg", "Replace the current file with this file version?"),
    QV_TEXT("FileVersion", fileVersion, version, "Version", "Version:"),
    QV_TEXT("FileVersion", fileVersion, lang, "Lang", "Language:"),
    QV_TEXT("FileVersion", fileVersion, desc, "Desc", "Description:"),
    QV_TEXT("FileVersion", fileVersion, notAvailable, "NotAvailable", "--- not available ---"),

    QV_TEXT("LoginAdmin", loginAdmin, window, "Window", "Login as administrator"),
    QV_TEXT("LoginAdmin", loginAdmin, user, "User", "Username:"),
    QV_TEXT("LoginAdmin", loginAdmin, password, "Password", "Password:"),

    QV_TEXT("StartMenu", startMenu, iUpdater, "IUpdater", "InternetUpdater"),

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

    QV_TEXT("Uninstaller", uninstaller, titel, "Titel", "uninstall Program"),
    QV_TEXT("Uninstaller", uninstaller, msg, "Msg", "Program files And registry entries will be removed."),
    QV_TEXT("Uninstaller", uninstaller, version, "Version", "Version"),
    QV_TEXT("Uninstaller", uninstaller, uninstInfo, "UninstInfo", "Remove the following Program from your computer:"),
    QV_TEXT("Uninstaller", uninstaller, delAll, "DelAll",
            "Delete all(!) files in the directory (including user files)."),
    QV_TEXT("Uninstaller", uninstaller, error, "Error", "Uninstalling Program Not possible."),
    QV_TEXT("Uninstaller", uninstaller, status, "Status", "Uninstalling completed."),
    QV_TEXT("Uninstaller", uninstaller, ok, "OK", "OK"),
    QV_TEXT("Uninstaller", uninstaller, cancel, "Cancel", "Cancel"),
    QV_TEXT("Uninstaller", uninstaller, ready, "Ready", "Ready"),
};

#undef QV_TEXT
#undef QV_COMPOSED

constexpr size_t kTextCount = std::size(kTexts);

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

TextTable::TextTable() {
  for (const TextEntry& entry : kTexts) {
    if (entry.compose == nullptr) entry.field(*this) = entry.fixedDefault;
  }
}

void LoadLanguageTexts(PreferenceFile& ini, const std::string& path, const std::string& title,
                       const std::string& version, TextTable& texts) {
  ini.OpenIniFile(path);
  const char* selected = nullptr;
  for (const TextEntry& entry : kTexts) {
    if (selected == nullptr || std::string(selected) != entry.group) {
      ini.SelectIniGroup(entry.group);
      selected = entry.group;
    }
    const std::string fallback = entry.compose ? entry.compose(title, version) : std::string(entry.fixedDefault);
    std::string text = ini.ReadIniString(entry.key, fallback);
    if (entry.pipeBreaksLine) std::replace(text.begin(), text.end(), '|', '\n');
    entry.field(texts) = std::move(text);
  }
  ini.CloseIniFile();
}

size_t TextCount() { return kTextCount; }

TextName TextNameAt(size_t index) {
  if (index >= kTextCount) return TextName{"", ""};
  return TextName{kTexts[index].group, kTexts[index].key};
}

std::string& TextAt(TextTable& texts, size_t index) { return kTexts[index < kTextCount ? index : 0].field(texts); }

const std::string& TextAt(const TextTable& texts, size_t index) {
  // The field accessors take a mutable table; reading through them changes nothing.
  return TextAt(const_cast<TextTable&>(texts), index);
}

std::string TextDefaultAt(size_t index, const std::string& title, const std::string& version) {
  if (index >= kTextCount) return std::string();
  const TextEntry& entry = kTexts[index];
  return entry.compose ? entry.compose(title, version) : std::string(entry.fixedDefault);
}

const std::string* FindText(const TextTable& texts, const std::string& group, const std::string& key) {
  for (size_t i = 0; i < kTextCount; ++i) {
    if (SameAsciiName(group, kTexts[i].group) && SameAsciiName(key, kTexts[i].key)) return &TextAt(texts, i);
  }
  return nullptr;
}

}  // namespace qv
