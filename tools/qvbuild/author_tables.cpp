/*
 * Holds the fixed description of each user-task kind and each folder code that setup authors meet,
 * and answers lookups into them. Both tables are static arrays; the list functions hand out an
 * array with its length, and the find functions scan it in order, returning a pointer into it that
 * stays valid for the whole run, or null when nothing matches.
 */
#include "author_tables.h"

#include <iterator>

namespace qv::build {
namespace {

// Ascending by kind, with 7 absent. Each kind has six field slots; slots without an initialiser
// are value-initialised, so the first unused slot has a null name and ends the list. Each example
// begins with the kind number, then gives the fields in order separated by "|", an empty field
// being nothing between two bars.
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
      {"destination folder (empty: the destination file name as written, counted from the installer's current folder "
       "unless it is a full path; write %InstallDir% for the installation folder)",
       false}},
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

// Non-negative codes come first, then negative ones; lookups compare exact values, so a code left
// out, such as -8, finds nothing.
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

// The length written to count lets callers walk every kind, for instance to generate the
// reference.
const KnownTaskKind* KnownTaskKinds(size_t* count) {
  *count = std::size(kTaskKinds);
  return kTaskKinds;
}

// Linear scan over distinct kinds, so the first match is the only one; 7, 11 or a negative kind
// gives null.
const KnownTaskKind* FindTaskKind(int kind) {
  for (const KnownTaskKind& known : kTaskKinds) {
    if (known.kind == kind) return &known;
  }
  return nullptr;
}

// Same pattern as KnownTaskKinds: the array and its length, in table order.
const KnownFolderCode* KnownFolderCodes(size_t* count) {
  *count = std::size(kFolderCodes);
  return kFolderCodes;
}

// Returns the table's own string literal, which lives for the whole run, so callers neither copy
// nor free it.
const char* FolderCodeDescription(int32_t code) {
  for (const KnownFolderCode& known : kFolderCodes) {
    if (known.code == code) return known.folder;
  }
  return nullptr;
}

}  // namespace qv::build
