#pragma once
// The text table: every text the installer shows, and the texts it hands on
// to the separate uninstaller, one field per group and key of the language
// file. Each text has a built-in English default; five defaults are composed
// from the program title and version, so they stay empty until
// LoadLanguageTexts has run.
//
// The table is filled once at start-up and read-only afterwards; readers take
// their text straight from the field (texts.buttons.next).
#include <cstddef>
#include <string>

namespace qv {

class PreferenceFile;

struct InstallTexts {
  std::string msg0, msg1, msg2, msg3, msg6;
  std::string ready;
  std::string help, homepage, uninstall;
};

struct Page01Texts {
  std::string titel;  // composed; "|" becomes a line feed
  std::string msg1;   // composed
  std::string msg2, msg3;
  std::string copyRight;  // shown by the wizard under the welcome text; empty by default
};

struct Page02Texts {
  std::string titel, msg, acceptYes, acceptNo;
};

struct Page03Texts {
  std::string titel, msg, progDir, menuDir, noStartMenu, desktopIcon;
};

struct Page04Texts {
  std::string titel, msg;
};

struct Page05Texts {
  std::string titel1;  // composed; "|" becomes a line feed
  std::string msg;
  std::string install;  // composed
  std::string runProg, ready;
};

struct RequesterTexts {
  std::string rq1Titel, rq1Msg;
  std::string rq2Titel;
  std::string rq3Titel, rq3User, rq3AllUsers;
  std::string rq4Titel;
  std::string rq4Msg;  // composed
  std::string rq4Msg2;
  std::string rq5Titel, rq5Msg;  // rq5Msg keeps its "$Extension" placeholder
  std::string rq6Titel, rq6Msg;
  std::string rq7Titel, rq7Msg;
};

struct FileVersionTexts {
  std::string window, frameOld, frameNew, msg, version, lang, desc, notAvailable;
};

struct LoginAdminTexts {
  std::string window, user, password;
};

struct StartMenuTexts {
  std::string iUpdater;
};

struct ButtonTexts {
  std::string login, next, back, apply, cancel, change, install, finish, yes, no;
};

struct UninstallerTexts {
  std::string titel, msg, version, uninstInfo, delAll, error, status, ok, cancel, ready;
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

}  // namespace qv
