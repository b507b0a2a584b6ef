#pragma once
// The setup driver's run-time record: setup.ini as read once at start-up, and
// every value the run derives from it, the command line, the previous
// installation and the user's choices. One record lives for the whole run;
// the driver owns it and passes it to the subsystems that read it.
//
// Texts are single-byte (ANSI) strings; the empty text stands for an absent
// value. 8-bit flags keep the low 8 bits of what was read (256 counts as 0).
#include <cstdint>
#include <string>
#include <vector>

#include "setup/setup_config.h"

namespace qv {

struct RunRecord {
  SetupConfig config;

  // Command line.
  uint8_t silent = 0;               // "/Q"
  std::string presetInstallDir;     // "/P"
  std::string presetStartMenuName;  // "/S"
  int8_t runMode = 1;               // "/R", low 8 bits
  uint8_t showUsage = 0;            // "/?": the usage box instead of an installation
  // "/UNATTENDED" (also "/VERYSILENT", "/SUPPRESSMSGBOXES"): a silent
  // installation that shows no window at all; every question takes its
  // unattended answer (setup/unattended.h).
  uint8_t unattended = 0;
  uint8_t logRequested = 0;       // "/LOG" or "/LOG=path"
  std::string logPath;            // the path of "/LOG=path"; empty: the default log
  uint8_t noRestart = 0;          // "/NORESTART": never restart, never ask for it
  uint8_t ignoreRunning = 0;      // "/IGNORERUNNING": an unattended run goes on over a running program
  uint8_t closeApplications = 0;  // "/CLOSEAPPLICATIONS": a silent run closes programs holding its files
  uint8_t allowDowngrade = 0;     // "/ALLOWDOWNGRADE": an older version installs over a newer one
  std::string ignoredArguments;   // arguments that are no switch, for the log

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
  uint8_t startMenuFlag = 0;
  std::string installFolder;  // ends with "\"
  // The program files' size (the program package's total), for the uninstall
  // entry's EstimatedSize; 0 until they are extracted.
  uint64_t programFilesBytes = 0;
  std::string desktopLinkPath;
  // StartMenue.Exe as the start-menu entries used it; empty when they were
  // not made, and then uninstall.dat's AddExe is the bare ".lnk".
  std::string startMenuExe;

  // Administrator login mark (the token is held by the run's AdministratorSession).
  uint8_t administratorLogin = 0;

  // Uninstall records of the user tasks (filled by RunUserTasks, written
  // into uninstall.dat by WriteUninstallData).
  std::vector<std::string> uninstallRecords;
};

}  // namespace qv
