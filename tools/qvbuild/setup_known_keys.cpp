/*
 * Keeps the builder's fixed tables of setup.ini keys, user-task kinds and folder codes as constant
 * arrays in an unnamed namespace, and hands them out either whole (a pointer plus an element
 * count) or one entry at a time through a linear search. The arrays have static storage, so the
 * returned pointers stay valid for the whole run and no setup call is needed first. The single
 * lookups return null for a kind or code that no row holds, which lets a caller such as the
 * reference generator notice a value it cannot describe.
 */
#include "setup_known_keys.h"

#include <iterator>
#include <string>

#include "base/ini_parse.h"

namespace qv::build {
namespace {

using T = SetupValueType;

// One row per key the installer reads, grouped by section; the default column is written for a
// setup author, so a default that comes from somewhere else is a phrase ("the previous
// installation folder", "`Info.Titel`") and not a value. The numbered task lines UserTask.Task1,
// Task2, ... share the single row "Task<n>"; IsUserTaskLineKey is how a real key is matched to it.
const KnownSetupKey kKeys[] = {
    {"Settings", "Language", T::kText, "",
     "the language files and the Windows primary language number each serves: `english.lng#9|deutsch.lng#7|` "
     "(every entry ends with `|`); one entry is taken as it is, several are matched against the user's language "
     "or offered in a chooser"},
    {"Settings", "ProgExe", T::kText, "",
     "the program's main file, relative to the installation folder: target of the program links, started at the "
     "end, looked for among the running processes"},
    {"Settings", "Split", T::kFlag, "0",
     "set: the program files travel in a `.pkj` file beside the installer (named like it, `.exe` replaced); not "
     "set: inside the installer"},
    {"Settings", "DefaultDir", T::kText, "the previous installation folder",
     "default installation folder, may begin with a folder macro (`%ProgramFiles%Product`); its last folder name "
     "is the program folder name, appended to any folder the user picks"},
    {"Settings", "NoCopyExt", T::kText, "",
     "extensions whose existing files an update leaves alone, each followed by `|`: `ini|cfg|`"},
    {"Info", "Titel", T::kText, "--- unkown ---",
     "program title: window title, texts of the wizard, default link name"},
    {"Info", "Version", T::kText, "", "program version, shown in the wizard's texts"},
    {"Info", "GUID", T::kText, "",
     "identity of the installation (`{...}`): names the previous-installation key and the uninstall entry"},
    {"Info", "PrgSize", T::kText, "", "required disk space, shown as written"},
    {"Info", "PrgFlag", T::kInteger, "1", "not 0: the before-setup program runs whatever run mode `/R` gives"},
    {"Info", "Web", T::kText, "", "homepage address: the wizard's homepage link"},
    {"Info", "Date", T::kText, "", "a date, shown in the install page's step list"},
    {"Info", "Author", T::kText, "", "the author's name, shown in the step list"},
    {"Info", "EMail", T::kText, "", "a mail address, shown in the step list"},
    {"Task", "MutexString", T::kText, "",
     "name of a mutex that a running copy of the program holds; the installer asks the user to close it first"},
    {"Task", "Desktop", T::kInteger, "0",
     "not 0: the desktop link is offered ticked (a previous installation's "
     "choice wins)"},
    {"Task", "ProgParameter", T::kText, "", "arguments of the program's links"},
    {"Task", "StartProg", T::kFlag, "0", "set: the installed program is offered to start at the end"},
    {"Task", "Reboot", T::kFlag, "0", "set: the user is asked to restart Windows at the end"},
    {"Task", "NoUninstall", T::kFlag, "0", "set: no uninstall data is written"},
    {"Task", "RegisterUninstall", T::kFlag, "0",
     "set: the wizard registers the uninstall entry too (a silent installation always does)"},
    {"Task", "StartMenu", T::kFlag, "0",
     "set: start-menu links are made and the settings page offers the start-menu folder"},
    {"Task", "ScriptFile", T::kText, "",
     "a VBScript (`.vbs`) or JScript setup script in the setup folder, run "
     "last"},
    {"UserTask", "BeforeSetup", T::kText, "",
     "a program in the setup folder run before the wizard; its exit code 1 stops the installation"},
    {"UserTask", "BeforeParam", T::kText, "", "its arguments"},
    {"UserTask", "WhileSetup", T::kText, "", "a program in the setup folder started with the wizard"},
    {"UserTask", "WhileParam", T::kText, "", "its arguments"},
    {"UserTask", "AfterSetup", T::kText, "", "a program in the setup folder run after the installation"},
    {"UserTask", "AfterParam", T::kText, "", "its arguments"},
    {"UserTask", "Uninst1Prog", T::kText, "", "a program that the uninstaller runs before it removes anything"},
    {"UserTask", "Uninst1Param", T::kText, "", "its arguments"},
    {"UserTask", "Uninst2Prog", T::kText, "", "a program that the uninstaller runs after removing"},
    {"UserTask", "Uninst2Param", T::kText, "", "its arguments"},
    {"UserTask", "Number", T::kInteger16, "0", "how many task lines run: `Task1` to `Task<Number>`"},
    {"UserTask", "Task<n>", T::kText, "", "one user task (see User tasks); an empty line is skipped"},
    {"StartMenue", "DefaultDir", T::kText, "",
     "default start-menu folder name, under the start menu's Programs folder (empty: `Settings.ProgExe` up to its "
     "first point)"},
    {"StartMenue", "ProgLink", T::kText, "`Info.Titel`", "name of the program's desktop and start-menu links"},
    {"StartMenue", "Help", T::kText, "",
     "a help file, relative to the installation folder, linked in the start "
     "menu"},
    {"StartMenue", "URL", T::kText, "", "an internet address linked in the start menu"},
    {"StartMenue", "Exe", T::kText, "",
     "an additional program, relative to the installation folder, linked in the start menu"},
    {"StartMenue", "IUpdater", T::kFlag, "0", "set: a start-menu link to the internet updater"},
    {"StartMenue", "Unistall", T::kFlag, "0", "set: a start-menu link to the uninstaller"},
};

// Each kind lists its fields from the second on, because the first field of a task line is the
// kind number itself, as every example shows ("0|Demo|demo.exe|-1||--start"). Lists shorter than
// six are padded by aggregate initialization with a null name, which ends the list; kind 10 fills
// all six slots, so a reader must stop at the array's end as well. Kind 7 has no row.
const KnownTaskKind kTaskKinds[] = {
    {0,
     "link on the desktop",
     {{"link name", true},
      {"target", true},
      {"icon index (-1: the target's)", false},
      {"icon file", false},
      {"arguments", false}},
     "0|Demo|demo.exe|-1||--start"},
    {1,
     "link in the start-menu folder",
     {{"link name, may hold subfolders", true},
      {"target", true},
      {"icon index", false},
      {"icon file", false},
      {"arguments", false}},
     "1|Documentation\\Manual|docs\\manual.txt|-1||"},
    {2,
     "internet link on the desktop",
     {{"link name", true}, {"internet address", true}, {"icon index", false}, {"icon file", false}},
     "2|Demo on the web|https://example.org/|-1|"},
    {3,
     "internet link in the start-menu folder",
     {{"link name", true}, {"internet address", true}, {"icon index", false}, {"icon file", false}},
     "3|Demo on the web|https://example.org/|-1|"},
    {4,
     "link in the Startup folder",
     {{"link name", true}, {"target", true}, {"icon index", false}, {"icon file", false}, {"arguments", false}},
     "4|Demo agent|agent.exe|-1||/background"},
    {5,
     "copy a file from the setup folder",
     {{"destination file name", true},
      {"source file in the setup folder", true},
      {"destination folder (empty: the installation folder)", false}},
     "5|setup-readme.txt|readme.txt|%InstallDir%docs\\"},
    {6,
     "registry string value",
     {{"root: 2147483648 HKEY_CLASSES_ROOT, 2147483649 HKEY_CURRENT_USER, 2147483650 HKEY_LOCAL_MACHINE", true},
      {"key path", true},
      {"value name (empty: the default value)", false},
      {"data", false}},
     "6|2147483649|Software\\Demo|InstallDir|%InstallDir%"},
    {8,
     "entry in a preference (INI) file",
     {{"the file, relative to the installation folder", true}, {"group", true}, {"key", true}, {"value", false}},
     "8|settings.ini|Paths|StartMenu|%StartMenuDir%"},
    {9,
     "register a component",
     {{"folder", false}, {"file name", true}, {"non-zero: register with regsvr32.exe", false}},
     "9|%System%|demo.ocx|1"},
    {10,
     "file association",
     {{"the program, relative to the installation folder", true},
      {"extension, without its point", true},
      {"description", false},
      {"icon index", false},
      {"icon file", false},
      {"1: ask the user first", false}},
     "10|demo.exe|dmo|Demo document|0||1"},
};

// Both non-negative and negative codes are in use, and the rows are in no numeric order, so
// lookups search them all. The reference's macro table needs every folder macro's code to appear
// here, or that table cannot be made.
const KnownFolderCode kFolderCodes[] = {
    {0, "the current user's desktop"},
    {2, "the current user's start-menu Programs folder"},
    {5, "My Documents"},
    {7, "the current user's Startup folder"},
    {20, "the Fonts folder"},
    {23, "the all-users start-menu Programs folder"},
    {26, "the current user's application data folder"},
    {43, "the Common Files folder"},
    {-1, "the current folder"},
    {-2, "the Windows system folder"},
    {-3, "the Windows folder"},
    {-4, "the temporary folder"},
    {-5, "the Quick Launch folder (under the application data folder)"},
    {-6, "the Program Files folder"},
    {-7, "the folder of the development tool registered as PureBasic.exe"},
    {-9, "the Aurora folder"},
    {-10, "the Emergence BASIC folder"},
};

}  // namespace

// Names for the Type column of a key table; the flag and 16-bit kinds say how many low bits of the
// integer count.
const char* SetupValueTypeName(SetupValueType type) {
  switch (type) {
    case T::kText: return "text";
    case T::kFlag: return "flag (low 8 bits)";
    case T::kInteger: return "integer";
    case T::kInteger16: return "integer (low 16 bits)";
  }
  // Reached only by a value outside the four enumerators, such as one cast from an integer.
  return "";
}

// The whole key table; *count receives its element count, fixed at compile time by std::size, and
// the caller indexes from 0 to count - 1.
const KnownSetupKey* KnownSetupKeys(size_t* count) {
  *count = std::size(kKeys);
  return kKeys;
}

// True for keys such as "Task1" or "Task12" in the group UserTask: the first four bytes must equal
// "Task" under IniNamesEqual and every byte after them must be a decimal digit. "Task" alone fails
// the length test (fewer than five bytes), "Task1a" fails the digit loop, and leading zeros as in
// "Task01" pass.
bool IsUserTaskLineKey(const char* group, const char* key) {
  if (!IniNamesEqual(group, "UserTask") || std::string(key).size() < 5) return false;
  if (!IniNamesEqual(std::string(key).substr(0, 4).c_str(), "Task")) return false;
  // Starts after "Task"; the length test above guarantees at least one byte to check here.
  for (const char* p = key + 4; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// The kind table in its declared order, 0 to 6 then 8 to 10, with its element count in *count.
const KnownTaskKind* KnownTaskKinds(size_t* count) {
  *count = std::size(kTaskKinds);
  return kTaskKinds;
}

// Linear search; null for 7, for any negative kind and for any kind above 10.
const KnownTaskKind* FindTaskKind(int kind) {
  for (const KnownTaskKind& known : kTaskKinds) {
    if (known.kind == kind) return &known;
  }
  return nullptr;
}

// The folder-code table with its element count in *count.
const KnownFolderCode* KnownFolderCodes(size_t* count) {
  *count = std::size(kFolderCodes);
  return kFolderCodes;
}

// Linear search; null for a code with no row, such as 1 or -8.
const char* FolderCodeDescription(int32_t code) {
  for (const KnownFolderCode& known : kFolderCodes) {
    if (known.code == code) return known.folder;
  }
  return nullptr;
}

}  // namespace qv::build
