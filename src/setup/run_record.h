#pragma once
// The setup driver's run-time record: every setup.ini value the installer
// reads and every value it derives from the command line, the previous
// installation and the user's choices. One record lives for the whole run;
// the driver owns it and passes it to the subsystems that read it.
//
// Texts are single-byte (ANSI) strings; the empty text stands for an absent
// value. 8-bit flags keep the low 8 bits of what was read (256 counts as 0).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.h"

namespace qv {

// setup.ini, as read by the five readings of a run.
struct SetupConfig {
  // [Settings]
  std::string language;    // Settings.Language: language files with their language numbers
  std::string progExe;     // Settings.ProgExe: main program file, relative to the installation folder
  uint8_t split = 0;       // Settings.Split: program files in "<installer>.pkj" beside the installer
  std::string defaultDir;  // Settings.DefaultDir (settings reading)
  std::string noCopyExt;   // Settings.NoCopyExt (settings reading)
  // [Info]
  std::string titel = "--- unkown ---";  // Info.Titel
  std::string version;                   // Info.Version
  std::string guid;                      // Info.GUID
  std::string prgSize;                   // Info.PrgSize
  int32_t prgFlag = 1;                   // Info.PrgFlag
  std::string web;                       // Info.Web (settings reading)
  std::string date;                      // Info.Date (install reading)
  std::string author;                    // Info.Author (install reading)
  std::string email;                     // Info.EMail (install reading)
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
  // [StartMenue]
  std::string startMenuDefaultDir;  // StartMenue.DefaultDir
  std::string progLink;             // StartMenue.ProgLink
  std::string help;                 // StartMenue.Help
  std::string url;                  // StartMenue.URL
  std::string exe;                  // StartMenue.Exe
  uint8_t iUpdater = 0;             // StartMenue.IUpdater
  uint8_t unistall = 0;             // StartMenue.Unistall
  // [UserTask] (user-task reading)
  int16_t userTaskNumber = 0;  // UserTask.Number, low 16 bits, signed
};

struct RunRecord {
  SetupConfig config;

  // Command line.
  uint8_t silent = 0;               // "/Q"
  std::string presetInstallDir;     // "/P"
  std::string presetStartMenuName;  // "/S"
  int8_t runMode = 1;               // "/R", low 8 bits
  uint8_t showUsage = 0;            // "/?": the usage box instead of an installation

  // Paths of the run.
  std::string installerFile;    // full path of the running program
  std::string installerFolder;  // its folder, with the trailing "\"
  std::string setupFolder;      // temporary folder + GUID + "\"
  std::string setupIniPath;     // setup folder + "setup.ini"
  std::string languageFile;     // chosen language file name in the setup folder

  // From the previous installation (registry), empty when absent.
  std::string previousInstallDir;
  std::string previousStartMenu;
  std::string previousDesktopIcon;

  // Derived by the settings binding and the user's choices.
  std::string defaultInstallDir;  // initial text of the installation-folder field
  std::string programFolderName;  // last folder name of Settings.DefaultDir
  std::string startMenuName;      // start-menu folder relative to Programs
  std::string startMenuFolder;    // full path, ends with "\"
  int32_t desktopIconDefault = 0;
  std::string programLinkName;
  uint8_t startProgram = 0;  // start-program flag
  uint8_t rebootFlag = 0;
  uint8_t noUninstallFlag = 0;
  uint8_t startMenuFlag = 0;
  std::string homepageText;
  std::string excludedExtensions;
  std::string scriptFile;
  std::string installFolder;  // ends with "\"
  std::string desktopLinkPath;

  // Wizard state.
  int8_t pageNumber = 1;
  uint8_t quit = 0;
  uint8_t cancelled = 0;
  uint8_t runningInstance = 0;
  ProcessRecord whileSetupProgram;  // the while-setup program, from the wizard's start

  // Administrator login mark (the token is held by the run's AdministratorSession).
  uint8_t administratorLogin = 0;

  // Uninstall records of the user tasks (filled by RunUserTasks, written
  // into uninstall.dat by WriteUninstallData).
  std::vector<std::string> uninstallRecords;
};

}  // namespace qv
