#pragma once
// setup.ini, read once into one value. The start-up reads the file after the
// setup files are extracted; from then on the run reads its values from this
// record and nothing opens setup.ini again. Every key is in the reference
// table (setup/setup_keys.def), from which the reading is made: a missing file,
// group or key gives the table's default; values are taken as written (no
// validation); 8-bit flags keep the low 8 bits of the integer read (256 counts
// as 0), UserTask.Number the low 16 bits, signed.
//
// Texts are single-byte (ANSI) strings; the empty text stands for an empty or
// absent value, except where the default of a missing key is taken from
// another value when it is used: those keys are optional.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct SetupConfig {
  // [Settings]
  std::string language;                   // Settings.Language: language files with their language numbers
  std::string progExe;                    // Settings.ProgExe: main program file, relative to the installation folder
  uint8_t split = 0;                      // Settings.Split: program files in "<installer>.pkj" beside the installer
  std::optional<std::string> defaultDir;  // Settings.DefaultDir; missing: the previous installation folder
  std::string noCopyExt;                  // Settings.NoCopyExt: the extraction's keep list
  uint8_t noDowngrade = 0;                // Settings.NoDowngrade: an older version is refused over a newer one
  int32_t rollback = 1;                   // Settings.Rollback: 0 never, 1 over an earlier installation, 2 always
  // [Info]
  std::string titel = "--- unkown ---";  // Info.Titel
  std::string version;                   // Info.Version
  std::string guid;                      // Info.GUID
  std::string prgSize;                   // Info.PrgSize
  int32_t prgFlag = 1;                   // Info.PrgFlag
  std::string web;                       // Info.Web
  std::string date;                      // Info.Date
  std::string author;                    // Info.Author
  std::string email;                     // Info.EMail
  std::string publisher;                 // Info.Publisher; empty: Info.Author names the publisher
  // [Task]
  std::string mutexString;        // Task.MutexString, blanks removed at both ends
  int32_t desktop = 0;            // Task.Desktop
  std::string progParameter;      // Task.ProgParameter
  uint8_t startProg = 0;          // Task.StartProg
  uint8_t reboot = 0;             // Task.Reboot
  uint8_t noUninstall = 0;        // Task.NoUninstall
  uint8_t registerUninstall = 0;  // Task.RegisterUninstall: the wizard registers the uninstall entry too
  uint8_t startMenu = 0;          // Task.StartMenu
  std::string scriptFile;         // Task.ScriptFile
  // [UserTask] companion programs and the uninstaller's programs
  std::string beforeSetup, beforeParam;
  std::string whileSetup, whileParam;
  std::string afterSetup, afterParam;
  std::string uninst1Prog, uninst1Param;
  std::string uninst2Prog, uninst2Param;
  // [UserTask] the user tasks
  int16_t userTaskNumber = 0;              // UserTask.Number, low 16 bits, signed
  std::vector<std::string> userTaskLines;  // Task1 .. Task<Number>; a missing one is empty
  // [StartMenue]
  std::string startMenuDefaultDir;      // StartMenue.DefaultDir
  std::optional<std::string> progLink;  // StartMenue.ProgLink; missing: Info.Titel, or the step list's line
  std::string help;                     // StartMenue.Help
  std::string url;                      // StartMenue.URL
  std::string exe;                      // StartMenue.Exe
  uint8_t iUpdater = 0;                 // StartMenue.IUpdater
  uint8_t unistall = 0;                 // StartMenue.Unistall
};

// The values of a setup.ini text (the file's bytes, a UTF-8 one with its
// byte-order mark).
SetupConfig ParseSetupConfig(std::string_view setupIniText);
// The values of the setup.ini at `path`; a missing or unreadable file gives the
// defaults, as an empty one does.
SetupConfig ReadSetupConfig(const std::string& path);

}  // namespace qv
