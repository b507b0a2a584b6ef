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

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

const char kGoodIni[] =
    "[Settings]\r\n"
    "Language = english.lng#9|\r\n"
    "ProgExe = app.exe\r\n"
    "DefaultDir = %ProgramFiles%Demo\r\n"
    "[Info]\r\n"
    "Titel = Demo\r\n"
    "[Task]\r\n"
    "Desktop = 1\r\n"
    "[StartMenue]\r\n"
    "ProgLink = Demo\r\n"
    "[UserTask]\r\n"
    "Number = 1\r\n"
    "Task1 = 5|copy.txt|copy.txt|%InstallDir%docs\\\r\n";

struct Folder {
  std::string setupIni = kGoodIni;
  std::map<std::string, std::string> files = {{"english.lng", "[Buttons]\r\nNext = Next\r\n"}, {"copy.txt", ""}};
  std::vector<std::string> program = {"app.exe", "docs\\", "docs\\manual.txt"};
};

std::vector<CheckProblem> Check(const Folder& folder) {
  const IniFileLines setupIni(Bytes(folder.setupIni));
  SetupFolderView view;
  view.setupIni = &setupIni;
  view.setupFiles.push_back("setup.ini");
  for (const auto& [name, text] : folder.files) view.setupFiles.push_back(name);
  view.readSetupFile = [&](const std::string& name) -> std::unique_ptr<IniFileLines> {
    const auto it = folder.files.find(name);
    return it == folder.files.end() ? nullptr : std::make_unique<IniFileLines>(Bytes(it->second));
  };
  view.haveProgram = true;
  view.programEntries = folder.program;
  return CheckSetupFolder(view);
}

std::string Listed(const std::vector<CheckProblem>& problems) {
  std::string text;
  for (const CheckProblem& problem : problems) text += FormatCheckProblem(problem, false) + "\n";
  return text;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(SetupCheck, SoundFolderHasNoProblem) {
  const std::vector<CheckProblem> problems = Check(Folder());
  EXPECT_TRUE(problems.empty()) << Listed(problems);
}

struct MistakeCase {
  const char* what;
  std::function<void(Folder&)> make;
  // The one problem expected: "FILE:LINE: severity: " and a part of the message.
  const char* where;
  const char* message;
};

TEST(SetupCheck, EachMistakeIsNamedWithFileLineAndFix) {
  const std::string bom = "\xEF\xBB\xBF";
  const MistakeCase cases[] = {
      {"group misspelt", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "[StartMenue]", "[StartMenu]"); },
       "setup.ini:9: warning: ", "[StartMenu]: unknown group; did you mean [StartMenue]?"},
      {"key in the misspelt group", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "[StartMenue]", "[StartMenu]"); },
       "setup.ini:10: warning: ", "StartMenu.ProgLink: unknown key; did you mean StartMenue.ProgLink?"},
      {"key misspelt", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Titel =", "Title ="); },
       "setup.ini:6: warning: ", "Info.Title: unknown key; did you mean Info.Titel?"},
      {"key in the wrong group", [](Folder& f) { f.setupIni += "[Settings]\r\n"; },
       "setup.ini:14: warning: ", "[Settings] again: the installer reads only the keys of the first one (line 1)"},
      {"key before any group", [](Folder& f) { f.setupIni = "Split = 0\r\n" + f.setupIni; }, "setup.ini:1: warning: ",
       "Split: outside any group, the installer never reads it; did you mean Settings.Split under [Settings]?"},
      {"key twice",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1\r\n", "Desktop = 1\r\nDesktop = 0\r\n"); },
       "setup.ini:9: warning: ", "Task.Desktop again: the installer reads only the first one (line 8)"},
      {"flag not a number", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1", "Desktop = yes"); },
       "setup.ini:8: error: ", "Task.Desktop: \"yes\" is not a number, and the installer reads it as 0"},
      {"flag with trailing text",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1", "Desktop = 1 (yes)"); },
       "setup.ini:8: warning: ", "Task.Desktop: \"1 (yes)\" is read as 1; write the number alone"},
      {"flag whose low byte is 0",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Desktop = 1\r\n", "Desktop = 1\r\nReboot = 256\r\n"); },
       "setup.ini:9: warning: ", "Task.Reboot: 256 counts as not set"},
      {"an identity and a version, and no word on downgrades",
       [](Folder& f) {
         f.setupIni = Replaced(f.setupIni, "Titel = Demo\r\n", "Titel = Demo\r\nVersion = 2.0\r\nGUID = {G}\r\n");
       },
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
       "setup.ini:14: error: ", "holds a zero byte (UTF-16 text without byte-order mark?)"},
      {"UTF-8 without mark",
       [](Folder& f) {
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
       "setup.ini:8: error: ", "Task.ScriptFile names \"setup.vbs\", which the setup folder lacks"},
      {"companion program missing",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Number = 1", "BeforeSetup = check.exe\r\nNumber = 1"); },
       "setup.ini:12: error: ", "UserTask.BeforeSetup names \"check.exe\", which the setup folder lacks"},
      {"program missing",
       [](Folder& f) {
         f.program = {"docs\\", "docs\\manual.txt"};
       },
       "setup.ini:3: warning: ",
       "Settings.ProgExe names \"app.exe\" in the installation folder, which the program folder lacks"},
      {"task kind not a number", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Task1 = 5|", "Task1 = copy|"); },
       "setup.ini:13: error: ", "UserTask.Task1: the task kind \"copy\" is not a number"},
      {"task kind that does nothing", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Task1 = 5|", "Task1 = 7|"); },
       "setup.ini:13: error: ", "UserTask.Task1: task kind 7 does nothing"},
      {"task copies a missing file", [](Folder& f) { f.files.erase("copy.txt"); },
       "setup.ini:13: error: ", "UserTask.Task1: the file copy's source \"copy.txt\" is not in the setup folder"},
      {"task field missing",
       [](Folder& f) { f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|", "5|copy.txt||"); },
       "setup.ini:13: error: ",
       "UserTask.Task1: kind 5 (copy a file from the setup folder) needs field 3 (source file in the setup folder), "
       "which is empty"},
      {"task link to a missing program file",
       [](Folder& f) {
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "1|Manual|docs\\manuel.txt|-1||");
       },
       "setup.ini:13: warning: ", "UserTask.Task1 (kind 1) names \"docs\\manuel.txt\" in the installation folder"},
      {"registry task with no root",
       [](Folder& f) {
         f.setupIni = Replaced(f.setupIni, "5|copy.txt|copy.txt|%InstallDir%docs\\", "6|HKCU|Software\\Demo|Dir|x");
       },
       "setup.ini:13: error: ",
       "UserTask.Task1: field 2 \"HKCU\" is no registry root; write 2147483648 (HKEY_CLASSES_ROOT)"},
      {"task line past Number", [](Folder& f) { f.setupIni += "Task2 = 5|copy.txt|copy.txt|\r\n"; },
       "setup.ini:14: warning: ", "UserTask.Task2 never runs: UserTask.Number is 1; raise Number to 2"},
      {"task line missing", [](Folder& f) { f.setupIni = Replaced(f.setupIni, "Number = 1", "Number = 2"); },
       "setup.ini:12: warning: ", "UserTask.Task2 is missing or empty, though UserTask.Number is 2"},
  };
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
    folder.setupIni = Replaced(folder.setupIni, "Titel = Demo\r\n", "Titel = Demo\r\nVersion = 2.0\r\nGUID = {G}\r\n");
    folder.setupIni = Replaced(folder.setupIni, "[Info]", "NoDowngrade = "s + value + "\r\n[Info]");
    const std::vector<CheckProblem> problems = Check(folder);
    EXPECT_TRUE(problems.empty()) << value << ": " << Listed(problems);
  }
}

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
