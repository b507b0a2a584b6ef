// The builder's checks of a setup folder, over small folders made in memory:
// each mistake a setup author makes gives its file, line, severity and fix,
// and a sound folder gives nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "qvbuild/setup_check.h"

namespace qv::build {
namespace {

using namespace std::string_literals;

// Copies the string byte for byte, embedded zero bytes included, which the UTF-16 cases built with
// the s suffix need.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A setup.ini that passes every check, and each case edits one part of it. Expected line numbers
// count its CRLF lines from 1: Language is 2, ProgExe 3, DefaultDir 4, Titel 6, GUID 7, Desktop 9,
// ProgLink 11, Number 13 and Task1 14, and an appended line is 15.
const char kGoodIni[] =
    "[Settings]\r\n"
    "Language = english.lng#9|\r\n"
    "ProgExe = app.exe\r\n"
    "DefaultDir = %ProgramFiles%Demo\r\n"
    "[Info]\r\n"
    "Titel = Demo\r\n"
    "GUID = {6B1D6C70-3F2A-4E55-9C1B-2D7A5E0F4A11}\r\n"
    "[Task]\r\n"
    "Desktop = 1\r\n"
    "[StartMenue]\r\n"
    "ProgLink = Demo\r\n"
    "[UserTask]\r\n"
    "Number = 1\r\n"
    "Task1 = 5|copy.txt|copy.txt|%InstallDir%docs\\\r\n";

// The texts whose defaults name the tool, set as an author should.
const char kGoodLanguage[] =
    "[Buttons]\r\nNext = Next\r\n"
    "[Page01]\r\nMsg1 = Setup installs Demo.\r\n"
    "[Page05]\r\nRunProg = Start Demo\r\n"
    "[Requester]\r\nRQ4_Titel = Demo - Warning\r\n";

// A Windows icon file with one 1x1 image of four bytes.
const std::string kIcon = "\0\0\1\0\1\0"s + "\1\1\0\0\1\0\x20\0"s + "\4\0\0\0\x16\0\0\0"s + "icon"s;

// A setup folder held in memory; every test starts from a fresh one, whose defaults together pass
// every check.
struct Folder {
  std::string setupIni = kGoodIni;
  // Besides the language file, the folder holds copy.txt for the copy task and header.ico, which
  // the checks read even though setup.ini does not name it.
  std::map<std::string, std::string> files = {{"english.lng", kGoodLanguage}, {"copy.txt", ""}, {"header.ico", kIcon}};
  // Entries of the program folder as the checks see them; app.exe is the program that ProgExe
  // names.
  std::vector<std::string> program = {"app.exe", "docs\\", "docs\\manual.txt"};
  // Contents of program files, where a check reads them.
  std::map<std::string, std::string> programFiles = {{"app.exe", "MZ program"}, {"docs\\manual.txt", "manual"}};
};

// Turns a Folder into the view that CheckSetupFolder reads. setup.ini is parsed up front and
// listed first, and other setup files are parsed only when a check asks for one by name.
// readFileHead hands back a file's whole contents as its head, from either map. A name absent from
// its map yields null or false, which is how an erased file reaches the checks as missing.
std::vector<CheckProblem> Check(const Folder& folder) {
  // setup.ini is parsed from its bytes as given, so a case can put a byte-order mark, zero bytes
  // or an empty text into it.
  const IniFileLines setupIni(Bytes(folder.setupIni));
  SetupFolderView view;
  view.setupIni = &setupIni;
  view.setupFiles.push_back("setup.ini");
  // Listing the names from the map means an erased file is gone from the listing as well as from
  // reads.
  for (const auto& [name, text] : folder.files) view.setupFiles.push_back(name);
  // The lambdas capture folder by reference, and view.setupIni points at a local, so the view is
  // valid only within this call.
  view.readSetupFile = [&](const std::string& name) -> std::unique_ptr<IniFileLines> {
    const auto it = folder.files.find(name);
    return it == folder.files.end() ? nullptr : std::make_unique<IniFileLines>(Bytes(it->second));
  };
  // With haveProgram set, the checks compare names such as ProgExe and link targets against
  // programEntries.
  view.haveProgram = true;
  view.programEntries = folder.program;
  // inProgram picks the program folder's contents or the setup folder's; size is the full length
  // because the head is the whole text.
  view.readFileHead = [&](const std::string& name, bool inProgram, std::vector<uint8_t>* head, uint64_t* size) {
    const std::map<std::string, std::string>& files = inProgram ? folder.programFiles : folder.files;
    const auto it = files.find(name);
    if (it == files.end()) return false;
    *head = Bytes(it->second);
    *size = it->second.size();
    return true;
  };
  return CheckSetupFolder(view);
}

// Formats each problem in non-strict form on its own line, so a case can search the whole list for
// its expected text.
std::string Listed(const std::vector<CheckProblem>& problems) {
  std::string text;
  for (const CheckProblem& problem : problems) text += FormatCheckProblem(problem, false) + "\n";
  return text;
}

// Replaces the first match only. A missing pattern fails the test and returns the text unchanged,
// so a case whose edit no longer applies shows up instead of quietly checking the sound folder.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(SetupCheck, SoundFolderHasNoProblem) {
  // Every case below edits this folder, so it must stay free of problems for each expected message
  // to come from its own edit.
  const std::vector<CheckProblem> problems = Check(Folder());
  EXPECT_TRUE(problems.empty()) << Listed(problems);
}

struct MistakeCase {
  // what labels the case in failure output; make turns a fresh sound Folder into the mistake.
  const char* what;
  std::function<void(Folder&)> make;
  // The one problem expected: "FILE:LINE: severity: " and a part of the message.
  const char* where;
  // An empty where lets a case match a later part of a message, as one long-path case does.
  const char* message;
};

TEST(SetupCheck, EachMistakeIsNamedWithFileLineAndFix) {
  // The UTF-8 byte-order mark, used by the one case that marks setup.ini as UTF-8 and then puts a
  // character above U+00FF in it.
  const std::string bom = "\xEF\xBB\xBF";
  const MistakeCase cases[] = {
      {"group misspelt", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "[StartMenue]", "[StartMenu]"); },
       "setup.ini:10: warning: ", "[StartMenu]: unknown group; did you mean [StartMenue]?"},
      {"key in the misspelt group", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "[StartMenue]", "[StartMenu]"); },
       "setup.ini:11: warning: ", "StartMenu.ProgLink: unknown key; did you mean StartMenue.ProgLink?"},
      {"key misspelt", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Titel =", "Title ="); },
       "setup.ini:6: warning: ", "Info.Title: unknown key; did you mean Info.Titel?"},
      {"key in the wrong group", [](Folder& f) { f.setupIni += "[Settings]\r\n"; },
       "setup.ini:15: warning: ", "[Settings] again: the installer reads only the keys of the first one (line 1)"},
      {"key before any group", [](Folder& f) { f.setupIni = "Split = 0\r\n" + f.setupIni; }, "setup.ini:1: warning: ",
       "Split: outside any group, the installer never reads it; did you mean Settings.Split under [Settings]?"},
      {"key twice",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1\r\n", "Desktop = 1\r\nDesktop = 0\r\n"); },
       "setup.ini:10: warning: ", "Task.Desktop again: the installer reads only the first one (line 9)"},
      {"flag not a number", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1", "Desktop = yes"); },
       "setup.ini:9: error: ", "Task.Desktop: \"yes\" is not a number, and the installer reads it as 0"},
      {"flag with trailing text",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1", "Desktop = 1 (yes)"); },
       "setup.ini:9: warning: ", "Task.Desktop: \"1 (yes)\" is read as 1; write the number alone"},
      {"flag whose low byte is 0",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1\r\n", "Desktop = 1\r\nReboot = 256\r\n"); },
       "setup.ini:10: warning: ", "Task.Reboot: 256 counts as not set"},
      {"an identity and a version, and no word on downgrades",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Titel = Demo\r\n", "Titel = Demo\r\nVersion = 2.0\r\n"); },
       "setup.ini:7: warning: ", "Info.GUID and Info.Version are set, but Settings.NoDowngrade is not"},
      {"empty setup.ini", [](Folder& f) { f.setupIni.clear(); }, "setup.ini: error: ",
       "Settings.DefaultDir is missing: the installer would unpack the program files into the root of Program Files"},
      {"title misspelt, the installer's default title shown",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Titel =", "Title ="); },
       "setup.ini: warning: ", "Info.Titel is missing: the installer calls the program \"--- unkown ---\""},
      {"program folder only a macro",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "%ProgramFiles%"); },
       "setup.ini:4: error: ", "Settings.DefaultDir \"%ProgramFiles%\" names no program folder"},
      {"program folder empty", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", ""); },
       "setup.ini:4: error: ", "Settings.DefaultDir is empty"},
      {"doubled backslash",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "%ProgramFiles%\\Demo"); },
       "setup.ini:4: warning: ",
       "Settings.DefaultDir: %ProgramFiles% already ends with a backslash, so \"%ProgramFiles%\\\" gives a doubled "
       "one in every path; write %ProgramFiles%Demo"},
      {"UTF-16 setup.ini", [](Folder& f) { f.setupIni = "\xFF\xFE[\0S\0"s; },
       "setup.ini: error: ", "UTF-16 text (byte-order mark FF FE)"},
      {"UTF-16 without mark", [](Folder& f) { f.setupIni = std::string(kGoodIni) + "[\0S\0"s; },
       "setup.ini:15: error: ", "holds a zero byte (UTF-16 text without byte-order mark?)"},
      {"UTF-8 without mark",
       [](Folder& f) {
         // The value gains a multi-byte UTF-8 sequence with no mark in front, and the expected
         // message quotes how its bytes read as Windows-1252.
         f.setupIni = Replaced(f.setupIni, "Titel = Demo",
                               "Titel = Manuel fran\xC3\xA7"
                               "ais");
       },
       "setup.ini:6: error: ",
       "UTF-8 text without byte-order mark: the installer reads it as Windows-1252, so \"\xC3\xA7\" becomes "
       "\"\xC3\x83\xC2\xA7\""},
      {"character above U+00FF with the mark",
       [&](Folder& f) { f.setupIni = bom + Replaced(f.setupIni, "Titel = Demo", "Titel = Demo \xE2\x82\xAC"); },
       "setup.ini:6: error: ", "Info.Titel: the value holds a character above U+00FF"},
      {"language file missing", [](Folder& f) { f.files.erase("english.lng"); },
       "setup.ini:2: error: ", "Settings.Language names \"english.lng\", which the setup folder lacks"},
      {"language file in UTF-16", [](Folder& f) { f.files["english.lng"] = "\xFF\xFE[\0B\0"s; },
       "english.lng: error: ", "UTF-16 text"},
      {"language key misspelt", [](Folder& f) { f.files["english.lng"] = "[Buttons]\r\nNxet = Weiter\r\n"; },
       "english.lng:2: warning: ", "Buttons.Nxet: unknown key; did you mean Buttons.Next?"},
      {"language group misspelt", [](Folder& f) { f.files["english.lng"] = "[Button]\r\nNext = Weiter\r\n"; },
       "english.lng:1: warning: ", "[Button]: unknown group; did you mean [Buttons]?"},
      {"script missing",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "[Task]\r\n", "[Task]\r\nScriptFile = setup.vbs\r\n"); },
       "setup.ini:9: error: ", "Task.ScriptFile names \"setup.vbs\", which the setup folder lacks"},
      {"companion program missing",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Number = 1", "BeforeSetup = check.exe\r\nNumber = 1"); },
       "setup.ini:13: error: ", "UserTask.BeforeSetup names \"check.exe\", which the setup folder lacks"},
      {"program missing",
       [](Folder& f) {
         // app.exe leaves the program folder while ProgExe still names it. A missing program file
         // is a warning, whereas the missing setup-folder files above are errors.
         f.program = {"docs\\", "docs\\manual.txt"};
       },
       "setup.ini:3: warning: ",
       "Settings.ProgExe names \"app.exe\" in the installation folder, which the program folder lacks"},
      {"task kind not a number", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Task1 = 5|", "Task1 = copy|"); },
       "setup.ini:14: error: ", "UserTask.Task1: the task kind \"copy\" is not a number"},
      {"task kind that does nothing", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Task1 = 5|", "Task1 = 7|"); },
       "setup.ini:14: error: ", "UserTask.Task1: task kind 7 does nothing"},
      {"task copies a missing file", [](Folder& f) { f.files.erase("copy.txt"); },
       "setup.ini:14: error: ", "UserTask.Task1: the file copy's source \"copy.txt\" is not in the setup folder"},
      {"task field missing",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|", "5|copy.txt||"); },
       "setup.ini:14: error: ",
       "UserTask.Task1: kind 5 (copy a file from the setup folder) needs field 3 (source file in the setup folder), "
       "which is empty"},
      {"task link to a missing program file",
       [](Folder& f) {
         // The link names docs\manuel.txt, which the program folder lacks next to docs\manual.txt;
         // the expected text is only the start of the message.
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "1|Manual|docs\\manuel.txt|-1||");
       },
       "setup.ini:14: warning: ", "UserTask.Task1 (kind 1) names \"docs\\manuel.txt\" in the installation folder"},
      {"registry task with no root",
       [](Folder& f) {
         // Field 2 must be the numeric root, not a name. 2147483648 is 0x80000000, which the
         // message pairs with HKEY_CLASSES_ROOT.
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "6|HKCU|Software\\Demo|Dir|x");
       },
       "setup.ini:14: error: ",
       "UserTask.Task1: field 2 \"HKCU\" is no registry root; write 2147483648 (HKEY_CLASSES_ROOT)"},
      {"task line past Number", [](Folder& f) { f.setupIni += "Task2 = 5|copy.txt|copy.txt|\r\n"; },
       "setup.ini:15: warning: ", "UserTask.Task2 never runs: UserTask.Number is 1; raise Number to 2"},
      {"task line missing", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Number = 1", "Number = 2"); },
       "setup.ini:13: warning: ", "UserTask.Task2 is missing or empty, though UserTask.Number is 2"},
  };
  // Each case starts from a fresh sound Folder, so only its own mistake is present. It passes when
  // where followed by message appears anywhere in the list, other problems allowed; a failure
  // prints the case, the wanted line and everything found.
  for (const MistakeCase& c : cases) {
    Folder folder;
    c.make(folder);
    const std::vector<CheckProblem> problems = Check(folder);
    const std::string listed = Listed(problems);
    const std::string wanted = std::string(c.where) + c.message;
    EXPECT_NE(listed.find(wanted), std::string::npos) << c.what << ": wanted\n  " << wanted << "\ngot\n" << listed;
  }
}

// Naming Settings.NoDowngrade at all is the author's choice, 0 included.
TEST(SetupCheck, NoDowngradeNamedIsNoProblem) {
  for (const char* value : {"0", "1"}) {
    Folder folder;
    folder.setupIni = Replaced(folder.setupIni, "Titel = Demo\r\n", "Titel = Demo\r\nVersion = 2.0\r\n");
    // Inserting before [Info] makes NoDowngrade the last key of [Settings], and Version is added
    // after Titel, so GUID, Version and NoDowngrade are all set. Naming NoDowngrade at all, 0
    // included, must bring no problem.
    folder.setupIni = Replaced(folder.setupIni, "[Info]", "NoDowngrade = "s + value + "\r\n[Info]");
    const std::vector<CheckProblem> problems = Check(folder);
    EXPECT_TRUE(problems.empty()) << value << ": " << Listed(problems);
  }
}

// The traps that pass unnoticed otherwise: the installer would install into
// the current folder, never choose a language, show no icon, name its
// uninstall entry after the program, overrun a buffer or show the tool's name.
TEST(SetupCheck, AuthorTrapsAreNamedWithTheFix) {
  // 250 characters push paths past the installer's limits. "C:\Program Files\Demo\" is 22
  // characters, so adding 250 and ".exe" gives the 276 named below, against 259. The start-menu
  // name of 250 plus "aaaaa" gives 255, against 254.
  const std::string longName(250, 'a');
  // The two "program path longer" cases make the same edit. One matches the start of the message
  // with its file and line; the other, with an empty where, matches its end with the count and
  // limit, so the long path need not be spelled out.
  const MistakeCase cases[] = {
      {"macro in the wrong case",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "%programfiles%Demo"); },
       "setup.ini:4: error: ",
       "Settings.DefaultDir: %programfiles% is no macro of the installer, which knows %ProgramFiles% only in exactly "
       "that spelling and case"},
      {"macro misspelt",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "%ProgramFile%Demo"); },
       "setup.ini:4: error: ",
       "Settings.DefaultDir: %ProgramFile% is no macro of the installer, which knows %ProgramFiles%"},
      {"default folder left relative by a wrong macro",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "%programfiles%Demo"); },
       "setup.ini:4: error: ",
       "Settings.DefaultDir \"%programfiles%Demo\" becomes \"%programfiles%Demo\\\" on a typical machine: not a "
       "full path"},
      {"default folder in the Windows folder",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "%Windows%Demo"); },
       "setup.ini:4: error: ",
       "Settings.DefaultDir \"%Windows%Demo\" becomes \"C:\\Windows\\Demo\\\" on a typical machine: inside the "
       "Windows folder"},
      {"placeholder misspelt in a task",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%InstallDir%docs", "%InstalDir%docs"); },
       "setup.ini:14: error: ", "UserTask.Task1: %InstalDir% is no macro of the installer, which knows %InstallDir%"},
      {"unknown variable in a registry value",
       [](Folder& f) {
         // A misspelt installer macro is an error, but an unknown %name% in this registry value is
         // only a warning, since the text is kept as written.
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\",
                               "6|2147483649|Software\\Demo|Dir|%SystemRoot%\\x");
       },
       "setup.ini:14: warning: ",
       "UserTask.Task1: %SystemRoot% is no macro of the installer and stays in the text as written (fine when "
       "Windows or the program expands it)"},
      {"language without its number",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "english.lng#9|", "english.lng|english.lng#9|"); },
       "setup.ini:2: error: ",
       "Settings.Language: the entry \"english.lng\" has no language number, so the installer never chooses it"},
      {"header icon that is a PNG image", [](Folder& f) { f.files["header.ico"] = "\x89PNG\r\n\x1A\n...."; },
       "header.ico: error: ", "header.ico is a PNG image, not an icon file: the wizard then shows no icon"},
      {"header icon cut off", [](Folder& f) { f.files["header.ico"] = kIcon.substr(0, 24); },
       "header.ico: error: ", "header.ico is a damaged icon file (an image lies outside the file)"},
      {"link icon that is a text file",
       [](Folder& f) {
         // Icon index 0 with a text file as the icon file; with index -1 the same file passes, as
         // the sound cases show.
         f.setupIni =
             Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "1|Manual|app.exe|0|docs\\manual.txt|");
       },
       "setup.ini:14: error: ",
       "UserTask.Task1: the icon file \"docs\\manual.txt\" is no icon file (it lacks the icon header)"},
      {"association icon in a program that is none",
       [](Folder& f) {
         // The sound app.exe starts with MZ; replacing its contents makes it fail when named as
         // the icon source of the association task.
         f.programFiles["app.exe"] = "text";
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "10|app.exe|dmo|Demo|0|app.exe|0");
       },
       "setup.ini:14: error: ", "UserTask.Task1: the icon file \"app.exe\" is no Windows program or library"},
      {"GUID missing",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "GUID = {6B1D6C70-3F2A-4E55-9C1B-2D7A5E0F4A11}\r\n", ""); },
       "setup.ini: warning: ", "Info.GUID is missing: the uninstall entry is then called \"Demo\""},
      {"GUID without braces",
       [](Folder& f) {
         // Removing the braces leaves only the digits, which the message says then become the
         // uninstall entry's name.
         f.setupIni =
             Replaced(f.setupIni, "{6B1D6C70-3F2A-4E55-9C1B-2D7A5E0F4A11}", "6B1D6C70-3F2A-4E55-9C1B-2D7A5E0F4A11");
       },
       "setup.ini:7: warning: ",
       "Info.GUID \"6B1D6C70-3F2A-4E55-9C1B-2D7A5E0F4A11\" is no GUID: the uninstall entry will be called "
       "\"6B1D6C70-3F2A-4E55-9C1B-2D7A5E0F4A11\"; write GUID = {8-4-4-4-12 hexadecimal digits}"},
      {"ProgExe missing", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "ProgExe = app.exe\r\n", ""); },
       "setup.ini: error: ", "Settings.ProgExe is missing: the program's links then point at the installation folder"},
      {"ProgExe empty", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "ProgExe = app.exe", "ProgExe ="); },
       "setup.ini:3: error: ", "Settings.ProgExe is empty"},
      {"program path longer than the buffers",
       [&](Folder& f) {
         // ProgExe names the long file and the program folder gains it, so the length problem is
         // not mixed with a missing-program warning.
         f.setupIni = Replaced(f.setupIni, "ProgExe = app.exe", "ProgExe = " + longName + ".exe");
         f.program.push_back(longName + ".exe");
       },
       "setup.ini:3: error: ", "Settings.ProgExe makes \"C:\\Program Files\\Demo\\aaaa"},
      {"program path longer than the buffers, the limit named",
       [&](Folder& f) {
         f.setupIni = Replaced(f.setupIni, "ProgExe = app.exe", "ProgExe = " + longName + ".exe");
         f.program.push_back(longName + ".exe");
       },
       "",
       "aaa.exe\" on a typical machine, 276 characters, longer than the 259 that the "
       "installer's path buffers hold; shorten it"},
      {"start-menu folder longer than the installer reads back",
       [&](Folder& f) {
         f.setupIni = Replaced(f.setupIni, "ProgLink = Demo", "ProgLink = Demo\r\nDefaultDir = " + longName + "aaaaa");
       },
       "setup.ini:12: error: ",
       "StartMenue.DefaultDir is 255 characters, longer than the 254 that the installer "
       "reads back for an update"},
      {"link file longer than the buffers",
       [&](Folder& f) {
         // Kind 0 with a 250-character first field; the message starts with the path that link
         // gets on a typical machine's desktop.
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "0|" + longName + "|app.exe|-1||");
       },
       "setup.ini:14: error: ", "UserTask.Task1 (the link) makes \"C:\\Users\\User\\Desktop\\aaa"},
      {"comment after a value",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Titel = Demo", "Titel = Demo ; the product name"); },
       "setup.ini:6: warning: ",
       "Info.Titel: \"; the product name\" is part of the value (a comment is a line of its own that begins with "
       "\";\"); move it to a line of its own"},
      {"comment after a text",
       [](Folder& f) { f.files["english.lng"] = Replaced(kGoodLanguage, "Next = Next", "Next = Next\t; button"); },
       "english.lng:2: warning: ", "Buttons.Next: \"; button\" is part of the text and shows on the screen"},
      {"file copy relative to the current folder",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "|%InstallDir%docs\\", "|"); }, "setup.ini:14: warning: ",
       "UserTask.Task1: kind 5 with an empty destination folder copies to \"copy.txt\" in the installer's current "
       "folder"},
      {"text naming the tool left at its default",
       [](Folder& f) { f.files["english.lng"] = Replaced(kGoodLanguage, "RunProg = Start Demo\r\n", ""); },
       "english.lng: warning: ",
       "Page05.RunProg is not set, so the end user reads \"Start program after closing Quorvel.\", which names "
       "Quorvel rather than the program; set RunProg under [Page05]"},
      {"composed text naming the tool, with the title",
       [](Folder& f) { f.files["english.lng"] = Replaced(kGoodLanguage, "Msg1 = Setup installs Demo.\r\n", ""); },
       "english.lng: warning: ", "Page01.Msg1 is not set, so the end user reads \"Quorvel will now install 'Demo'"},
      {"the one language file named without its bar",
       [](Folder& f) {
         // Without its bar the sole language file is still read, as the warning about its removed
         // RQ4_Titel shows.
         f.setupIni = Replaced(f.setupIni, "english.lng#9|", "english.lng");
         f.files["english.lng"] = Replaced(kGoodLanguage, "RQ4_Titel = Demo - Warning\r\n", "");
       },
       "english.lng: warning: ", "Requester.RQ4_Titel is not set"},
      {"no language file at all",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Language = english.lng#9|", "Language ="); },
       "setup.ini:2: warning: ",
       "Requester.RQ4_Titel has no language file to set it (Settings.Language names none), so the end user reads "
       "\"Quorvel - Warning\""},
  };
  // Same matching as in the mistake cases: where plus message must appear somewhere in the problem
  // list of a fresh folder given one edit.
  for (const MistakeCase& c : cases) {
    Folder folder;
    c.make(folder);
    const std::string listed = Listed(Check(folder));
    const std::string wanted = std::string(c.where) + c.message;
    EXPECT_NE(listed.find(wanted), std::string::npos) << c.what << ": wanted\n  " << wanted << "\ngot\n" << listed;
  }
}

// What the installer takes as meant passes without a word.
TEST(SetupCheck, SoundUsesOfTheTrapsPass) {
  // Each edit looks like one of the traps above but is taken as meant, so any problem at all, even
  // a warning, fails the case.
  const std::pair<const char*, std::function<void(Folder&)>> cases[] = {
      {"default folder with a drive",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "D:\\Apps\\Demo"); }},
      {"default folder without macro (counted from Program Files)",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "%ProgramFiles%Demo", "Demo"); }},
      {"copy to a full path with an empty folder",
       [](Folder& f) {
         // A full path in field 2 with an empty folder passes, unlike "copy.txt" with an empty
         // folder, which is flagged as a copy into the current folder.
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "5|C:\\copy.txt|copy.txt|");
       }},
      {"link icon from the program itself",
       [](Folder& f) {
         // An icon taken from the program itself with index 0 passes, where a text file as the
         // icon source is an error.
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "1|Demo|app.exe|0|app.exe|");
       }},
      {"link icon file unused with index -1",
       [](Folder& f) {
         // Index -1 leaves the icon file unused, so a text file there passes.
         f.setupIni =
             Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "1|Demo|app.exe|-1|docs\\manual.txt|");
       }},
      {"percent signs that are no macro",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Titel = Demo", "Titel = Demo 100% 50%"); }},
      {"one language without number",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "english.lng#9|", "english.lng|"); }},
      {"semicolon inside a value",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Titel = Demo", "Titel = Demo;Pro"); }},
  };
  for (const auto& [what, make] : cases) {
    Folder folder;
    make(folder);
    const std::vector<CheckProblem> problems = Check(folder);
    EXPECT_TRUE(problems.empty()) << what << ":\n" << Listed(problems);
  }
}

// Strict mode makes warnings refuse and prints them as errors. An error refuses either way, and an
// empty list does not refuse even in strict mode. A line of 0 drops the number from the location.
TEST(SetupCheck, ErrorsRefuseAndStrictCountsWarnings) {
  const std::vector<CheckProblem> warning = {{"setup.ini", 3, CheckSeverity::kWarning, "w"}};
  const std::vector<CheckProblem> error = {{"setup.ini", 0, CheckSeverity::kError, "e"}};
  EXPECT_FALSE(ProblemsRefuse(warning, false));
  EXPECT_TRUE(ProblemsRefuse(warning, true));
  EXPECT_TRUE(ProblemsRefuse(error, false));
  EXPECT_FALSE(ProblemsRefuse({}, true));
  EXPECT_EQ(FormatCheckProblem(warning[0], false), "setup.ini:3: warning: w");
  EXPECT_EQ(FormatCheckProblem(warning[0], true), "setup.ini:3: error: w");
  EXPECT_EQ(FormatCheckProblem(error[0], false), "setup.ini: error: e");
}

// Case is ignored for ASCII letters, so "titel" and "Titel" are 0 apart. Swapping two neighbouring
// letters costs 1, as "Title" to "Titel" shows, while "Tilte" needs 2. An empty name is as far
// from another name as that name is long.
TEST(SetupCheck, NameDistanceIgnoresAsciiCase) {
  struct {
    const char* a;
    const char* b;
    size_t distance;
  } cases[] = {{"StartMenu", "StartMenue", 1}, {"titel", "Titel", 0}, {"Title", "Titel", 1},
               {"Tilte", "Titel", 2},          {"", "Info", 4},       {"Nxet", "Next", 1},
               {"Unistall", "Uninstall", 1}};
  for (const auto& c : cases) EXPECT_EQ(NameDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace qv::build
