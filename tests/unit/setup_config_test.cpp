/*
 * Checks how setup.ini text becomes a SetupConfig: ReadSetupConfig reads a file, and a missing one
 * gives the defaults, while ParseSetupConfig reads text. Group and key names match in any case,
 * the first group and key of a name win, and reading stops at a zero byte. Flags keep the low byte
 * of the number read, integers are read whole, and the UserTask Number keeps its low 16 bits,
 * signed, and decides how many Task lines are gathered. The kSetupKeys table is checked against
 * the parser and FindSetupKey, so a key, flag or default changed in one place only fails here.
 */
#include "setup/setup_config.h"

#include <gtest/gtest.h>

#include <set>

#include "base/low_bits.h"
#include "config_test_files.h"
#include "setup/setup_keys.h"

namespace qv {
namespace {

TEST(SetupConfigTest, MissingFileGivesTheDefaults) {
  testing::ScratchFolder scratch;
  // A path in the scratch folder that is never written and an empty path must both give the
  // defaults. The path is streamed with the first check, so a failure names which of the two ran.
  for (const std::string& path : {scratch.PathOf("setup.ini"), std::string()}) {
    const SetupConfig c = ReadSetupConfig(path);
    EXPECT_EQ(c.titel, "--- unkown ---") << path;
    EXPECT_EQ(c.prgFlag, 1);
    EXPECT_EQ(c.split, 0);
    EXPECT_EQ(c.language, "");
    EXPECT_EQ(c.version, "");
    EXPECT_EQ(c.mutexString, "");
    EXPECT_EQ(c.beforeSetup, "");
    EXPECT_EQ(c.desktop, 0);
    // An optional without a value means the key was absent, unlike the empty string that a key
    // written with nothing gives.
    EXPECT_FALSE(c.defaultDir.has_value());
    EXPECT_FALSE(c.progLink.has_value());
    EXPECT_EQ(c.userTaskNumber, 0);
    EXPECT_TRUE(c.userTaskLines.empty());
  }
}

TEST(SetupConfigTest, ReadsEveryGroupFromTheFile) {
  testing::ScratchFolder scratch;
  // One file with keys in all five groups. Some values are chosen so that the reading must change
  // them: blanks around MutexString, Number=2 before three Task lines, and IUpdater=256, which
  // does not fit a flag.
  const SetupConfig c = ReadSetupConfig(scratch.Write(
      "setup.ini",
      "[Settings]\nLanguage=german.lng#7|english.lng#9|\nProgExe=MyApp.exe\nSplit=1\nDefaultDir=%ProgramFiles%\\X\n"
      "NoCopyExt=ini,cfg\n"
      "[Info]\nTitel=MyApp\nVersion=1.0\nGUID={1234}\nPrgSize=2 MB\nPrgFlag=0\nWeb=http://example.org\n"
      "Date=2024-01-01\nAuthor=Ann\nEMail=ann@example.org\n"
      "[Task]\nMutexString=  MyMutex  \nDesktop=3\nProgParameter=-x\nStartProg=1\nReboot=2\nNoUninstall=3\n"
      "RegisterUninstall=4\nStartMenu=5\nScriptFile=setup.vbs\n"
      "[UserTask]\nBeforeSetup=before.exe\nBeforeParam=-b\nWhileSetup=while.exe\nWhileParam=-w\n"
      "AfterSetup=after.exe\nAfterParam=-a\nUninst1Prog=u1.exe\nUninst1Param=-u1\nUninst2Prog=u2.exe\n"
      "Uninst2Param=-u2\nNumber=2\nTask1=6|1|K|A|1\nTask2=0|x\nTask3=not counted\n"
      "[StartMenue]\nDefaultDir=My Menu\nProgLink=My Link\nHelp=help.chm\nURL=http://example.org/\n"
      "Exe=tools\\Viewer.exe\nIUpdater=256\nUnistall=3\n"));
  // Language stays one string, byte for byte, its last bar included.
  EXPECT_EQ(c.language, "german.lng#7|english.lng#9|");
  EXPECT_EQ(c.progExe, "MyApp.exe");
  EXPECT_EQ(c.split, 1);
  // DefaultDir appears in both Settings and StartMenue; each group's key fills its own field (see
  // startMenuDefaultDir below).
  EXPECT_EQ(c.defaultDir, "%ProgramFiles%\\X");
  EXPECT_EQ(c.noCopyExt, "ini,cfg");
  EXPECT_EQ(c.titel, "MyApp");
  EXPECT_EQ(c.version, "1.0");
  EXPECT_EQ(c.guid, "{1234}");
  EXPECT_EQ(c.prgSize, "2 MB");
  EXPECT_EQ(c.prgFlag, 0);
  EXPECT_EQ(c.web, "http://example.org");
  EXPECT_EQ(c.date, "2024-01-01");
  EXPECT_EQ(c.author, "Ann");
  EXPECT_EQ(c.email, "ann@example.org");
  EXPECT_EQ(c.mutexString, "MyMutex");
  EXPECT_EQ(c.desktop, 3);
  EXPECT_EQ(c.progParameter, "-x");
  EXPECT_EQ(c.startProg, 1);
  EXPECT_EQ(c.reboot, 2);
  EXPECT_EQ(c.noUninstall, 3);
  EXPECT_EQ(c.registerUninstall, 4);
  EXPECT_EQ(c.startMenu, 5);
  EXPECT_EQ(c.scriptFile, "setup.vbs");
  EXPECT_EQ(c.beforeSetup, "before.exe");
  EXPECT_EQ(c.beforeParam, "-b");
  EXPECT_EQ(c.whileSetup, "while.exe");
  EXPECT_EQ(c.whileParam, "-w");
  EXPECT_EQ(c.afterSetup, "after.exe");
  EXPECT_EQ(c.afterParam, "-a");
  EXPECT_EQ(c.uninst1Prog, "u1.exe");
  EXPECT_EQ(c.uninst1Param, "-u1");
  EXPECT_EQ(c.uninst2Prog, "u2.exe");
  EXPECT_EQ(c.uninst2Param, "-u2");
  EXPECT_EQ(c.userTaskNumber, 2);
  // Only Task1 to Task<Number> are gathered, so Task3 is dropped though present.
  EXPECT_EQ(c.userTaskLines, (std::vector<std::string>{"6|1|K|A|1", "0|x"}));
  EXPECT_EQ(c.startMenuDefaultDir, "My Menu");
  EXPECT_EQ(c.progLink, "My Link");
  EXPECT_EQ(c.help, "help.chm");
  EXPECT_EQ(c.url, "http://example.org/");
  EXPECT_EQ(c.exe, "tools\\Viewer.exe");
  // IUpdater is a flag: 256 keeps its low byte, 0.
  EXPECT_EQ(c.iUpdater, 0);
  EXPECT_EQ(c.unistall, 3);
}

// Texts of one setup.ini and what they give for the keys they are about.
struct TextCase {
  const char* name;
  std::string text;
  // Expected Info.Titel; a text without that key expects the default "--- unkown ---".
  std::string titel;
  std::string mutexString;
  std::string progExe;
};

TEST(SetupConfigTest, PreferenceFileRulesOfTheReading) {
  // A Titel under Task is not the Info one. A repeated Info group and a repeated key are both
  // shadowed by the first. Lines starting with a semicolon are comments. The explicit length 36
  // keeps the zero byte in the string, where a plain literal would end. After a UTF-8 mark the two
  // bytes of the title's last letter become one; without the mark they stay two.
  const TextCase cases[] = {
      {"names without regard to case", "[task]\nmutexstring=\tLower \n[INFO]\nTITEL=Upper\n[settings]\nprogexe=a.exe\n",
       "Upper", "Lower", "a.exe"},
      {"no Info group: the title is unknown", "[Settings]\nProgExe=a.exe\n[Task]\nTitel=Elsewhere\n", "--- unkown ---",
       "", "a.exe"},
      {"the first group and key of a name win", "[Info]\nTitel=First\nTitel=Second\n[Info]\nTitel=Third\n", "First", "",
       ""},
      {"CR LF lines, comments and blank lines", "; comment\r\n\r\n[Info]\r\n  Titel =  Spaced Out  \r\n", "Spaced Out",
       "", ""},
      {"a zero byte ends the text", std::string("[Info]\nTitel=A\n\0[Task]\nMutexString=M\n", 36), "A", "", ""},
      {"UTF-8 file: texts single-byte", "\xEF\xBB\xBF[Info]\nTitel=Caf\xC3\xA9\n", "Caf\xE9", "", ""},
      {"UTF-8 file: an encoded blank at the start of the mutex name is removed too",
       "\xEF\xBB\xBF[Task]\nMutexString=\xC0\xA0Name\n", "--- unkown ---", "Name", ""},
      {"no UTF-8 mark: bytes as they are", "[Info]\nTitel=Caf\xC3\xA9\n", "Caf\xC3\xA9", "", ""},
      {"a key before any group belongs to none", "Titel=Loose\n[Info]\n", "--- unkown ---", "", ""},
  };
  for (const TextCase& c : cases) {
    const SetupConfig config = ParseSetupConfig(c.text);
    EXPECT_EQ(config.titel, c.titel) << c.name;
    EXPECT_EQ(config.mutexString, c.mutexString) << c.name;
    EXPECT_EQ(config.progExe, c.progExe) << c.name;
  }
}

TEST(SetupConfigTest, EightBitFlagsKeepTheLowByte) {
  const struct {
    const char* group;
    const char* key;
    // Pointer to the SetupConfig member that the key sets, so one loop checks every flag.
    uint8_t SetupConfig::*field;
  } flags[] = {
      {"Settings", "Split", &SetupConfig::split},
      {"Settings", "NoDowngrade", &SetupConfig::noDowngrade},
      {"Task", "StartProg", &SetupConfig::startProg},
      {"Task", "Reboot", &SetupConfig::reboot},
      {"Task", "NoUninstall", &SetupConfig::noUninstall},
      {"Task", "StartMenu", &SetupConfig::startMenu},
      {"Task", "RegisterUninstall", &SetupConfig::registerUninstall},
      {"StartMenue", "IUpdater", &SetupConfig::iUpdater},
      {"StartMenue", "Unistall", &SetupConfig::unistall},
  };
  // Numbers wrap modulo 256: 256 gives 0, 257 gives 1, -1 gives 255. Text that is not a number
  // gives 0, and " 3x" gives 3: the leading blank is skipped and the digits before the first
  // non-digit are taken.
  const struct {
    const char* value;
    uint8_t flag;
  } values[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"256", 0}, {"257", 1}, {"-1", 255}, {"yes", 0}, {"", 0}, {" 3x", 3}};
  // Holds each group.key tried, so the loop below can show that no kFlag8 row of kSetupKeys is
  // left out of the table above.
  std::set<std::string> tested;
  for (const auto& f : flags) {
    tested.insert(std::string(f.group) + "." + f.key);
    for (const auto& v : values) {
      const SetupConfig c = ParseSetupConfig(std::string("[") + f.group + "]\n" + f.key + "=" + v.value + "\n");
      EXPECT_EQ(c.*f.field, v.flag) << f.group << "." << f.key << "=" << v.value;
    }
  }
  // Every flag of the reference table is among them.
  for (size_t i = 0; i < kSetupKeyCount; ++i) {
    const SetupKey& row = kSetupKeys[i];
    if (row.type == SetupValueType::kFlag8) {
      EXPECT_EQ(tested.count(std::string(row.group) + "." + row.key), 1u) << row.group << "." << row.key;
    }
  }
}

// Unlike flags, PrgFlag and Desktop keep the whole int32: 256 stays 256, a number too large gives
// INT32_MAX, and text that is not a number gives 0.
TEST(SetupConfigTest, IntegersAreReadWhole) {
  const struct {
    const char* value;
    int32_t number;
  } cases[] = {{"0", 0}, {"256", 256}, {"-7", -7}, {"99999999999999999999", INT32_MAX}, {"x", 0}, {"", 0}};
  for (const auto& c : cases) {
    const SetupConfig config =
        ParseSetupConfig(std::string("[Info]\nPrgFlag=") + c.value + "\n[Task]\nDesktop=" + c.value + "\n");
    EXPECT_EQ(config.prgFlag, c.number) << c.value;
    EXPECT_EQ(config.desktop, c.number) << c.value;
  }
}

// A missing DefaultDir or ProgLink leaves its optional without a value. A key written with
// nothing, or with only a blank, which trimming removes, gives an empty string.
TEST(SetupConfigTest, DefaultsTakenFromOtherValuesTellAMissingKeyFromAnEmptyOne) {
  const SetupConfig missing = ParseSetupConfig("[Settings]\n[StartMenue]\n");
  EXPECT_FALSE(missing.defaultDir.has_value());
  EXPECT_FALSE(missing.progLink.has_value());
  const SetupConfig empty = ParseSetupConfig("[Settings]\nDefaultDir=\n[StartMenue]\nProgLink= \n");
  EXPECT_EQ(empty.defaultDir, "");
  EXPECT_EQ(empty.progLink, "");
  const SetupConfig written =
      ParseSetupConfig("[settings]\ndefaultdir=%ProgramFiles%\\MyApp\n[StartMenue]\nProgLink=  Written  \n");
  EXPECT_EQ(written.defaultDir, "%ProgramFiles%\\MyApp");
  EXPECT_EQ(written.progLink, "Written");
}

TEST(SetupConfigTest, UserTaskLinesUpToTheSixteenBitNumber) {
  const std::string tasks = "Task1=1|a\nTask3=3|c\nTask4=4|d\n";
  // Number keeps its low 16 bits, signed: 65539 = 65536 + 3 gives 3, and 40000 - 65536 gives
  // -25536. A zero or negative count gathers no lines. An absent TaskN reads as empty, so Number=5
  // gives five lines, with Task2 and Task5 empty.
  const struct {
    const char* number;
    int16_t read;
    std::vector<std::string> lines;
  } cases[] = {
      {"3", 3, {"1|a", "", "3|c"}},      // a missing line reads as empty
      {"65539", 3, {"1|a", "", "3|c"}},  // only the low 16 bits count
      {"40000", -25536, {}},             // negative: no lines
      {"-1", -1, {}},
      {"0", 0, {}},
      {"x", 0, {}},
      {"5", 5, {"1|a", "", "3|c", "4|d", ""}},
  };
  for (const auto& c : cases) {
    const SetupConfig config = ParseSetupConfig("[UserTask]\nNumber=" + std::string(c.number) + "\n" + tasks);
    EXPECT_EQ(config.userTaskNumber, c.read) << c.number;
    EXPECT_EQ(config.userTaskLines, c.lines) << c.number;
  }
  // Lines of another group are not task lines.
  EXPECT_EQ(ParseSetupConfig("[UserTask]\nNumber=1\n[Task]\nTask1=1|a\n").userTaskLines, std::vector<std::string>{""});
}

TEST(SetupConfigTest, ArbitraryBytesReadWithoutHarm) {
  std::string junk;
  // Since 131 is odd, every run of 256 values of i gives each byte value once, so the junk holds a
  // zero byte and every other byte.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
  // The junk holds a zero byte: nothing after it is read.
  const SetupConfig c = ParseSetupConfig("[UserTask]\nNumber=300\n[Info]\nTitel=" + junk.substr(0, 300) + "\n" + junk +
                                         "\n[Task]\nStartProg=1\n");
  // Number=300 is read before the junk, so 300 lines come back whatever the junk holds.
  EXPECT_EQ(c.userTaskLines.size(), 300u);
  EXPECT_FALSE(c.titel.empty());
  // StartProg=1 lies after the zero byte, so it is not read and the flag stays 0.
  EXPECT_EQ(c.startProg, 0);
}

// Lower-cased group.key names must be unique, and each row needs an effect text. kTaskLines rows
// are skipped because their key is the pattern Task<N>. Every other row must be found at its own
// address by its key, as written and lower-cased.
TEST(SetupKeysTest, EveryRowIsFoundByItsNamesInAnyCase) {
  std::set<std::string> seen;
  for (size_t i = 0; i < kSetupKeyCount; ++i) {
    const SetupKey& row = kSetupKeys[i];
    std::string id = std::string(row.group) + "." + row.key;
    for (char& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(seen.insert(id).second) << "twice: " << id;
    EXPECT_NE(std::string(row.effect), "") << id;
    if (row.type == SetupValueType::kTaskLines) continue;
    EXPECT_EQ(FindSetupKey(row.group, row.key), &row) << id;
    std::string lower = row.key;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(FindSetupKey(row.group, lower), &row) << id;
  }
}

// Task<N> takes Task and a number from 1 up, with no leading zero, nothing after it, and only in
// UserTask. Spellings such as StartMenue and Unistall must match as they stand, in any case.
TEST(SetupKeysTest, FindsKeysAsTheInstallerReadsThem) {
  const struct {
    const char* group;
    const char* key;
    const char* found;  // the row's key, or null
  } cases[] = {
      {"startmenue", "unistall", "Unistall"},
      {"StartMenue", "DefaultDir", "DefaultDir"},
      {"Settings", "DefaultDir", "DefaultDir"},
      {"UserTask", "Task1", "Task<N>"},
      {"usertask", "task32767", "Task<N>"},
      {"UserTask", "Task0", nullptr},   // the lines count from 1
      {"UserTask", "Task01", nullptr},  // "Task" + the number as the installer writes it
      {"UserTask", "Task", nullptr},
      {"UserTask", "Task1x", nullptr},
      {"Task", "Task1", nullptr},
      {"StartMenu", "Unistall", nullptr},  // the group is spelled "StartMenue"
      {"StartMenue", "Uninstall", nullptr},
      {"Info", "Title", nullptr},
      {"Info", "Number", nullptr},
  };
  for (const auto& c : cases) {
    const SetupKey* row = FindSetupKey(c.group, c.key);
    if (c.found == nullptr) {
      EXPECT_EQ(row, nullptr) << c.group << "." << c.key;
    } else {
      ASSERT_NE(row, nullptr) << c.group << "." << c.key;
      EXPECT_EQ(std::string(row->key), c.found);
    }
  }
  EXPECT_EQ(FindSetupKey("Settings", "DefaultDir")->defaultFrom, std::string("the previous installation folder"));
  EXPECT_EQ(FindSetupKey("StartMenue", "DefaultDir")->defaultFrom, std::string());
}

// The defaults that the table states are the ones an empty file gives.
TEST(SetupKeysTest, StatedDefaultsAreTheReadingsOfAnEmptyFile) {
  // An empty text gives every default; numbers are compared as the decimal text the table holds.
  const SetupConfig c = ParseSetupConfig("");
  EXPECT_EQ(FindSetupKey("Info", "Titel")->defaultValue, c.titel);
  EXPECT_EQ(FindSetupKey("Info", "PrgFlag")->defaultValue, std::to_string(c.prgFlag));
  EXPECT_EQ(FindSetupKey("Task", "Desktop")->defaultValue, std::to_string(c.desktop));
  EXPECT_EQ(FindSetupKey("UserTask", "Number")->defaultValue, std::to_string(c.userTaskNumber));
  EXPECT_EQ(FindSetupKey("Task", "Reboot")->defaultValue, std::to_string(c.reboot));
}

// Two's-complement wrap modulo 256: -1 gives 255, while -256 and INT32_MIN give 0.
TEST(LowByteTest, KeepsTheLowEightBits) {
  const struct {
    int32_t read;
    uint8_t flag;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 255}, {256, 0}, {257, 1}, {512, 0}, {-1, 255}, {-256, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) EXPECT_EQ(LowByte(c.read), c.flag) << c.read;
}

// Bits 0 to 15 as int16: 32768 gives -32768, 65535 gives -1, and 65539 gives 3.
TEST(LowWordTest, ReadsTheLowSixteenBitsSigned) {
  const struct {
    int32_t read;
    int16_t number;
  } cases[] = {{0, 0}, {3, 3}, {32767, 32767}, {32768, -32768}, {65535, -1}, {65536, 0}, {65539, 3}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(LowWord(c.read), c.number) << c.read;
}

}  // namespace
}  // namespace qv
