// The user-task engine against a scripted system: every effect a task has is
// logged as one line, so each case compares the whole log and the records.
#include "actions/user_tasks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "config_test_files.h"
#include "platform/folders.h"
#include "setup/setup_config.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Folders of an imagined machine.
class FakeFolders final : public SystemFolders {
 public:
  // The fixed folders let expected logs spell out whole paths. SystemFolder has no trailing
  // backslash, yet %System%notepad.exe comes out as C:\WINDOWS\system32\notepad.exe, so the
  // expansion adds the separator.
  std::string CurrentFolder() const override { return "C:\\Work"; }
  std::string SystemFolder() const override { return "C:\\WINDOWS\\system32"; }
  std::string WindowsFolder() const override { return "C:\\WINDOWS"; }
  std::string TempFolder() const override { return "C:\\Temp\\"; }
  // Only codes 0, 7 and 26 name a folder; any other code gives an empty string.
  std::string ShellFolder(int32_t code) const override {
    switch (code) {
      case 0: return "C:\\Users\\u\\Desktop";
      case 7: return "C:\\Users\\u\\Start Menu\\Programs\\Startup";
      case 26: return "C:\\Users\\u\\AppData";
      default: return "";
    }
  }
  // Only this one value is known. Folder-less copies and %ProgramFiles% in preference tasks
  // resolve through it to C:\Program Files.
  std::string RegistryString(RegistryRoot root, const std::string& keyPath,
                             const std::string& valueName) const override {
    if (root == RegistryRoot::LocalMachine && keyPath == "SOFTWARE\\Microsoft\\Windows\\CurrentVersion" &&
        valueName == "ProgramFilesDir") {
      return "C:\\Program Files";
    }
    return "";
  }
  std::string OpenCommand(RegistryRoot, const std::string&) const override { return ""; }
  bool VersionTest() const override { return true; }
};

// Each effect becomes one log line of a fixed shape, so a case can compare the whole sequence at
// once. Existence comes from files, and the answer to a question comes from answer.
class FakeSystem final : public UserTaskSystem {
 public:
  std::vector<std::string> log;
  // Lookups are exact string matches, so case and backslashes must match what the engine asks for.
  std::set<std::string> files;  // paths that exist as files
  // The default 6 is treated as a yes, as AssociationAskedAndAnsweredYes shows. 7 is treated as a
  // no in AssociationAnsweredNoLeavesNothing.
  int answer = 6;               // what ShowMessage returns

  // Folder lookup and macro expansion run the real qv functions over FakeFolders, so expansion is
  // really tested and not scripted.
  std::string SpecialFolder(int32_t code) override { return qv::SpecialFolder(code, folders_); }
  std::string ExpandFolderMacros(const std::string& path, bool relative) override {
    return qv::ExpandFolderMacros(path, relative, folders_);
  }
  // Always succeeds and logs the path as given, which is why an empty folder shows up as the line
  // "mkdir " in CopyWithoutFolderTakesTheNameAsWritten.
  bool CreateFolderPath(const std::string& path) override {
    log.push_back("mkdir " + path);
    return true;
  }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  // In the expected lines, an iconFile of "|" appears wherever the engine used no icon file of its
  // own, for example "icon |,-1".
  bool CreateShellLink(const ShellLinkRequest& l) override {
    log.push_back("link " + l.linkFile + " -> " + l.target + " in [" + l.workingFolder + "] args [" + l.arguments +
                  "] icon " + l.iconFile + "," + std::to_string(l.iconIndex));
    return true;
  }
  bool ReplaceFileCheck(const std::string& source, const std::string& target) override {
    log.push_back("copy " + source + " -> " + target);
    return true;
  }
  // The root is printed as an unsigned decimal, so a negative root in a task line appears in
  // 32-bit two's complement: -2147483647 gives 4294967296 − 2147483647 = 2147483649.
  RegistryWriteResult WriteRegistryString(uint32_t root, const std::string& key, const std::string& name,
                                          const std::string& text) override {
    log.push_back("reg " + std::to_string(root) + " [" + key + "] " + name + " = " + text);
    return kRegistryWritten;
  }
  void StartProgramAndWait(const std::string& program, const std::string& parameters,
                           const std::string& folder) override {
    log.push_back("run " + program + " [" + parameters + "] in [" + folder + "]");
  }
  // Flags are logged as a plain number so the expected line can pin the exact value the engine
  // passes.
  int ShowMessage(const std::string& title, const std::string& text, uint32_t flags) override {
    log.push_back("ask " + title + " / " + text + " / " + std::to_string(flags));
    return answer;
  }
  void AssociateExtension(const std::string& extension, const std::string& description, const std::string& program,
                          const std::string& icon) override {
    log.push_back("assoc " + extension + " [" + description + "] " + program + " [" + icon + "]");
  }

 private:
  FakeFolders folders_;
};

UserTaskSettings Settings() {
  UserTaskSettings s;
  s.setupFolder = "C:\\Temp\\{G}\\";
  s.installFolder = "C:\\Apps\\Tool\\";
  s.startMenuFolder = "C:\\Menu\\Tool\\";
  s.languageId = 7;
  s.associateTitle = "Associate File Extension";
  // $Extension is filled with the quoted wildcard form, for example '*.tol' for the extension tol.
  s.associateMessage = "Associate File Extension '$Extension' with the program?";
  return s;
}

// line is one task line with fields split at "|" and the kind number first. log and records must
// match in full and in order.
struct TaskCase {
  const char* name;
  const char* line;
  std::vector<std::string> log;
  std::vector<std::string> records;
};

// Makes gtest print the case name instead of the raw struct bytes when a case fails.
void PrintTo(const TaskCase& c, std::ostream* os) { *os << c.name; }

class SingleTask : public ::testing::TestWithParam<TaskCase> {};

// Each case starts from a fresh system. Only tool.ico in the install folder and shell32.dll exist,
// so icon cases can tell a found icon from a missing one.
TEST_P(SingleTask, LogsItsEffectsAndRecords) {
  const TaskCase& c = GetParam();
  FakeSystem system;
  system.files = {"C:\\Apps\\Tool\\tool.ico", "C:\\WINDOWS\\system32\\shell32.dll"};
  std::vector<std::string> records;
  // Records are appended to the vector passed in. Each record starts with the kind as run, so kind
  // 256 records as 0.
  RunUserTaskLine(c.line, Settings(), system, records);
  EXPECT_THAT(system.log, ElementsAreArray(c.log));
  EXPECT_THAT(records, ElementsAreArray(c.records));
}

// Worked example, "0|Tool|bin\tool.exe|2|tool.ico|-x". The link is Desktop\Tool.lnk. The target is
// joined to the install folder. The working folder is the target's own folder with a trailing
// backslash. The icon is found as C:\Apps\Tool\tool.ico at index 2, and -x becomes the arguments.
// For kind 9, flag 1 runs regsvr32 /S, 257 copies from the setup folder first and leaves no
// record, and 256 runs the file itself.
const TaskCase kTaskCases[] = {
    {"DesktopLinkWithOwnIcon",
     "0|Tool|bin\\tool.exe|2|tool.ico|-x",
     {"link C:\\Users\\u\\Desktop\\Tool.lnk -> C:\\Apps\\Tool\\bin\\tool.exe in [C:\\Apps\\Tool\\bin\\] args [-x] icon "
      "C:\\Apps\\Tool\\tool.ico,2"},
     {"0|C:\\Users\\u\\Desktop\\Tool.lnk"}},
    {"StartMenuLinkInSubfolderWithTargetIcon",
     "1|Tools\\Readme|readme.txt|-1||",
     {"mkdir C:\\Menu\\Tool\\Tools\\",
      "link C:\\Menu\\Tool\\Tools\\Readme.lnk -> C:\\Apps\\Tool\\readme.txt in [C:\\Apps\\Tool\\] args [] icon |,-1"},
     {"1|C:\\Menu\\Tool\\Tools\\Readme.lnk"}},
    {"LinkNameEndingInLnkGetsNoSecondSuffix",
     "1|Readme.lnk|readme.txt",
     {"mkdir C:\\Menu\\Tool\\",
      "link C:\\Menu\\Tool\\Readme.lnk -> C:\\Apps\\Tool\\readme.txt in [C:\\Apps\\Tool\\] args [] icon |,0"},
     {"1|C:\\Menu\\Tool\\Readme.lnk"}},
    {"UpperCaseSuffixIsNotTheSuffix",
     "0|Readme.LNK|readme.txt|-1",
     {"link C:\\Users\\u\\Desktop\\Readme.LNK.lnk -> C:\\Apps\\Tool\\readme.txt in [C:\\Apps\\Tool\\] args [] icon |,-1"},
     {"0|C:\\Users\\u\\Desktop\\Readme.LNK.lnk"}},
    {"TargetWithTwoPercentIsExpanded",
     "0|Editor|%System%notepad.exe|-1",
     {"link C:\\Users\\u\\Desktop\\Editor.lnk -> C:\\WINDOWS\\system32\\notepad.exe in [C:\\WINDOWS\\system32\\] args [] "
      "icon |,-1"},
     {"0|C:\\Users\\u\\Desktop\\Editor.lnk"}},
    {"TargetWithFourPercentIsRelativeToTheInstallFolder",
     "0|Odd|%System%%Windows%x.exe|-1",
     {"link C:\\Users\\u\\Desktop\\Odd.lnk -> C:\\Apps\\Tool\\%System%%Windows%x.exe in [C:\\Apps\\Tool\\] "
      "args [] icon |,-1"},
     {"0|C:\\Users\\u\\Desktop\\Odd.lnk"}},
    {"MissingIconFileGivesTheTargetIconAtTheIndex",
     "0|Tool|tool.exe|3|missing.ico",
     {"link C:\\Users\\u\\Desktop\\Tool.lnk -> C:\\Apps\\Tool\\tool.exe in [C:\\Apps\\Tool\\] args [] icon |,3"},
     {"0|C:\\Users\\u\\Desktop\\Tool.lnk"}},
    {"IconFileThroughAMacro",
     "4|Tool|tool.exe|5|%System%shell32.dll|/min",
     {"link C:\\Users\\u\\Start Menu\\Programs\\Startup\\Tool.lnk -> C:\\Apps\\Tool\\tool.exe in [C:\\Apps\\Tool\\] "
      "args [/min] icon C:\\WINDOWS\\system32\\shell32.dll,5"},
     {"4|C:\\Users\\u\\Start Menu\\Programs\\Startup\\Tool.lnk"}},
    {"IconIndex255IsMinusOne",
     "0|Tool|tool.exe|255|tool.ico",
     {"link C:\\Users\\u\\Desktop\\Tool.lnk -> C:\\Apps\\Tool\\tool.exe in [C:\\Apps\\Tool\\] args [] icon |,-1"},
     {"0|C:\\Users\\u\\Desktop\\Tool.lnk"}},
    {"InternetLinkOnTheDesktopGetsTheUrlIcon",
     "2|Homepage|https://example.org/|-1||ignored",
     {"link C:\\Users\\u\\Desktop\\Homepage.lnk -> https://example.org/ in [] args [] icon "
      "C:\\WINDOWS\\system32\\url.dll,0"},
     {"2|C:\\Users\\u\\Desktop\\Homepage.lnk"}},
    {"InternetLinkInTheStartMenuKeepsItsIconAndMakesNoFolder",
     "3|Web\\Home|https://example.org/|1|tool.ico",
     {"link C:\\Menu\\Tool\\Web\\Home.lnk -> https://example.org/ in [] args [] icon C:\\Apps\\Tool\\tool.ico,1"},
     {"3|C:\\Menu\\Tool\\Web\\Home.lnk"}},
    {"CopyIntoAFolderWithPlaceholders",
     "5|data.cfg|data.cfg|%InstallDir%conf\\",
     {"mkdir C:\\Apps\\Tool\\conf\\", "copy C:\\Temp\\{G}\\data.cfg -> C:\\Apps\\Tool\\conf\\data.cfg"},
     {"5|C:\\Apps\\Tool\\conf\\data.cfg"}},
    {"CopyIntoAMacroFolder",
     "5|x.dll|x.dll|%System%",
     {"mkdir C:\\WINDOWS\\system32\\", "copy C:\\Temp\\{G}\\x.dll -> C:\\WINDOWS\\system32\\x.dll"},
     {"5|C:\\WINDOWS\\system32\\x.dll"}},
    {"CopyIntoABareFolderCountsFromProgramFiles",
     "5|a.txt|a.txt|Shared\\",
     {"mkdir C:\\Program Files\\Shared\\", "copy C:\\Temp\\{G}\\a.txt -> C:\\Program Files\\Shared\\a.txt"},
     {"5|C:\\Program Files\\Shared\\a.txt"}},
    {"CopyWithoutFolderTakesTheNameAsWritten",
     "5|%InstallDir%a.txt|a.txt|",
     {"mkdir ", "copy C:\\Temp\\{G}\\a.txt -> %InstallDir%a.txt"},
     {"5|%InstallDir%a.txt"}},
    {"RegistryRootWrittenNegative",
     "6|-2147483647|Software\\Tool|Path|%InstallDir%bin;%ProgDir%",
     {"reg 2147483649 [Software\\Tool] Path = C:\\Apps\\Tool\\bin;C:\\Apps\\Tool\\"},
     {"6|2147483649|Software\\Tool|Path"}},
    {"RegistryDefaultValue",
     "6|2147483650|Software\\Tool||x",
     {"reg 2147483650 [Software\\Tool]  = x"},
     {"6|2147483650|Software\\Tool|"}},
    {"RegisterInstalledComponentWithRegsvr32",
     "9|%ProgDir%bin\\|comp.dll|1",
     {"run C:\\WINDOWS\\system32\\regsvr32.exe [/S \"C:\\Apps\\Tool\\bin\\comp.dll\"] in [C:\\Apps\\Tool\\bin\\]"},
     {"9|C:\\WINDOWS\\system32\\|C:\\Apps\\Tool\\bin\\comp.dll"}},
    {"RegisterSetupFileCopiesFirstAndLeavesNoRecord",
     "9|%System%|comp.dll|257",
     {"copy C:\\Temp\\{G}\\comp.dll -> C:\\WINDOWS\\system32\\comp.dll",
      "run C:\\WINDOWS\\system32\\regsvr32.exe [/S \"C:\\WINDOWS\\system32\\comp.dll\"] in [C:\\WINDOWS\\system32\\]"},
     {}},
    {"RunComponentWhenTheFlagIsZero",
     "9|%ProgDir%|setup2.exe|256",
     {"run C:\\Apps\\Tool\\setup2.exe [] in [C:\\Apps\\Tool\\]"},
     {"9|C:\\WINDOWS\\system32\\|C:\\Apps\\Tool\\setup2.exe"}},
    {"AssociationWithoutQuestion",
     "10|tool.exe|tol|Tool document|0|tool.ico|",
     {"assoc tol [Tool document] C:\\Apps\\Tool\\tool.exe [C:\\Apps\\Tool\\tool.ico,0]"},
     {"10|tol|tool.exe"}},
    {"AssociationAskedAndAnsweredYes",
     "10|bin\\tool.exe|tol||-1|tool.ico|1",
     {"ask Associate File Extension / Associate File Extension '*.tol' with the program?   / 36",
      "assoc tol [] C:\\Apps\\Tool\\bin\\tool.exe []"},
     {"10|tol|tool.exe"}},
    {"AssociationIconMissing",
     "10|tool.exe|tol||2|none.ico|2",
     {"assoc tol [] C:\\Apps\\Tool\\tool.exe []"},
     {"10|tol|tool.exe"}},
    {"AssociationWithEmptyIconFieldHasNoIcon",
     "10|tool.exe|tol||0||",
     {"assoc tol [] C:\\Apps\\Tool\\tool.exe []"},
     {"10|tol|tool.exe"}},
    {"Kind256ActsAsKind0",
     "256|Tool|tool.exe|-1",
     {"link C:\\Users\\u\\Desktop\\Tool.lnk -> C:\\Apps\\Tool\\tool.exe in [C:\\Apps\\Tool\\] args [] icon |,-1"},
     {"0|C:\\Users\\u\\Desktop\\Tool.lnk"}},
    {"Kind255DoesNothing", "255|Tool|tool.exe", {}, {}},
    {"Kind7DoesNothing", "7|a|b|c", {}, {}},
    {"Kind11DoesNothing", "11|a|b|c", {}, {}},
    {"NonNumericKindIsKind0",
     "x|Tool|tool.exe|-1",
     {"link C:\\Users\\u\\Desktop\\Tool.lnk -> C:\\Apps\\Tool\\tool.exe in [C:\\Apps\\Tool\\] args [] icon |,-1"},
     {"0|C:\\Users\\u\\Desktop\\Tool.lnk"}},
};

// The name generator makes each case appear as UserTasks/SingleTask.<name>, so case names must be
// unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(UserTasks, SingleTask, ::testing::ValuesIn(kTaskCases),
                         [](const ::testing::TestParamInfo<TaskCase>& info) { return std::string(info.param.name); });

// With answer 7, the question is still logged, but no association is made and no record is kept.
TEST(UserTasks, AssociationAnsweredNoLeavesNothing) {
  FakeSystem system;
  system.answer = 7;
  std::vector<std::string> records;
  RunUserTaskLine("10|tool.exe|tol||-1||1", Settings(), system, records);
  EXPECT_THAT(system.log, ElementsAre("ask Associate File Extension / Associate File Extension '*.tol' with the "
                                      "program?   / 36"));
  EXPECT_THAT(records, IsEmpty());
}

// Runs the task lines of a real setup.ini, read as the start-up reads it, with
// real preference files in a temporary folder.
class UserTaskRun : public ::testing::Test {
 protected:
  // The install folder is a real folder ending in "/", so preference tasks write real files. It
  // has to exist before any task runs.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "app");
    settings_ = Settings();
    settings_.installFolder = (dir_ / "app").string() + "/";
  }

  // Binary mode keeps "\r\n" byte for byte, so the expected file texts can include them.
  void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // setup.ini is read again on every call, which lets a loop rewrite it between runs.
  void Run(FakeSystem& system) {
    RunUserTasks(ReadSetupConfig((dir_ / "setup.ini").string()).userTaskLines, settings_, system, records_);
  }

  // scratch_ is declared before dir_, and members are built in declaration order, so
  // scratch_.path() is ready when dir_ is set.
  testing::ScratchFolder scratch_;
  const std::filesystem::path dir_ = scratch_.path();
  UserTaskSettings settings_;
  FakeSystem system_;
  // The stale entry shows that a run replaces the records instead of appending. Every test here
  // expects it to be gone.
  std::vector<std::string> records_{"stale|record"};
};

// Number = 3 stops before Task4. Task2 is empty and is skipped but still counted, so only A and C
// run.
TEST_F(UserTaskRun, RunsTasksInKeyOrderAndSkipsEmptyLines) {
  WriteFile(dir_ / "setup.ini",
            "[UserTask]\r\nNumber = 3\r\nTask1 = 6|2147483649|K|A|1\r\nTask2 =\r\nTask3 = 6|2147483649|K|C|3\r\n"
            "Task4 = 6|2147483649|K|D|4\r\n");
  Run(system_);
  EXPECT_THAT(system_.log, ElementsAre("reg 2147483649 [K] A = 1", "reg 2147483649 [K] C = 3"));
  EXPECT_THAT(records_, ElementsAre("6|2147483649|K|A", "6|2147483649|K|C"));
}

// Number is cut to 16 bits and read as signed. 65535 becomes -1 and 32768 becomes -32768, so
// neither runs a task. 65537 becomes 1, and text becomes 0. records_ is reused across the loop, so
// matching sizes also show that each run clears it.
TEST_F(UserTaskRun, NumberCountsItsLowSixteenBitsSigned) {
  struct Case {
    const char* number;
    size_t tasks;
  } cases[] = {{"0", 0}, {"-1", 0}, {"65535", 0}, {"32768", 0}, {"65537", 1}, {"2", 2}, {"x", 0}};
  for (const Case& c : cases) {
    WriteFile(dir_ / "setup.ini", std::string("[UserTask]\r\nNumber = ") + c.number +
                                      "\r\nTask1 = 6|1|K|A|1\r\nTask2 = 6|1|K|B|2\r\n");
    FakeSystem system;
    Run(system);
    EXPECT_EQ(system.log.size(), c.tasks) << c.number;
    EXPECT_EQ(records_.size(), c.tasks) << c.number;
  }
}

// Without a setup.ini there are no task lines, yet the stale record is still cleared.
TEST_F(UserTaskRun, MissingSetupIniRunsNothingAndEmptiesTheRecords) {
  Run(system_);
  EXPECT_THAT(system_.log, IsEmpty());
  EXPECT_THAT(records_, IsEmpty());
}

// Kind 8 edits a file relative to the install folder. With an empty section, the key goes before
// the first section header. In an existing section, the key goes after that section's last entry.
// Kind 8 adds no log line and no record.
TEST_F(UserTaskRun, PreferenceTaskWritesItsFileAndTheLoopGoesOn) {
  WriteFile(dir_ / "setup.ini",
            "[UserTask]\r\nNumber = 3\r\n"
            "Task1 = 8|tool.ini|Paths|Home|%InstallDir%data;%StartMenuDir%;%LanguageID%;%ProgramFiles%x\r\n"
            "Task2 = 8|tool.ini||Top|1\r\n"
            "Task3 = 6|2147483649|K|After|ok\r\n");
  WriteFile(dir_ / "app" / "tool.ini", "; settings\r\n[Paths]\r\nOther = 2\r\n[Last]\r\nX = 1\r\n");
  Run(system_);
  const std::string app = settings_.installFolder;
  EXPECT_EQ(ReadFile(dir_ / "app" / "tool.ini"),
            "; settings\r\nTop = 1\r\n[Paths]\r\nOther = 2\r\nHome = " + app +
                "data;C:\\Menu\\Tool\\;7;C:\\Program Files\\x\r\n[Last]\r\nX = 1\r\n");
  // The task after the preference tasks still runs.
  EXPECT_THAT(system_.log, ElementsAre("reg 2147483649 [K] After = ok"));
  EXPECT_THAT(records_, ElementsAre("6|2147483649|K|After"));
}

// A missing file is created holding just the section header and the key, with "\r\n" line ends.
TEST_F(UserTaskRun, PreferenceTaskCreatesAMissingFile) {
  WriteFile(dir_ / "setup.ini", "[UserTask]\r\nNumber = 1\r\nTask1 = 8|new.ini|Main|Lang|%LanguageID%\r\n");
  Run(system_);
  EXPECT_EQ(ReadFile(dir_ / "app" / "new.ini"), "[Main]\r\nLang = 7\r\n");
  EXPECT_THAT(records_, IsEmpty());
}

// setup.ini uses plain "\n" with no spaces around "=", and it must come back byte for byte after a
// run.
TEST_F(UserTaskRun, SetupIniIsNotRewritten) {
  const std::string setupIni = "[UserTask]\nNumber=1\nTask1=8|a.ini|G|K|V\n";
  WriteFile(dir_ / "setup.ini", setupIni);
  Run(system_);
  EXPECT_EQ(ReadFile(dir_ / "setup.ini"), setupIni);
}

}  // namespace
}  // namespace qv
