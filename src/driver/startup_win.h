#pragma once
// The installer's run from entry to exit: the start-up in its fixed order,
// then the silent installation or the wizard. Every path returns its exit code
// up to WinMain; the run's objects end with their owner.
#include <windows.h>

#include <memory>
#include <vector>

#include "driver/earlier_installation_win.h"
#include "driver/exit_codes.h"
#include "package/extraction.h"
#include "platform/admin_login_win.h"
#include "platform/ini_file.h"
#include "platform/unique_handle_win.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "ui/window_services_win.h"

namespace qv {

// Everything the run owns. One object lives for the whole run and is passed to
// the code that needs it. Its members end in the reverse of their order here:
// the windows with their fonts and images first, then the
// libraries loaded by full path, the package, and the one open preference
// file, written back when changed.
struct Installer {
  HINSTANCE instance = nullptr;
  RunRecord record;
  // The administrator login of the run: the kept logon token and the mark
  // that uninstall.dat records (record.administratorLogin). One for the whole
  // run, so that a login made at start-up is ended by the end sequence.
  AdministratorSession session{record.administratorLogin};
  PreferenceFile preferences;  // the one open preference file
  TextTable texts;             // every user-visible text; read-only once loaded
  Package package;             // the one open package with its entry list
  // Image 1: the header icon stored in the program (32 x 32). The window
  // services show it in the wizard's header; it is kept until the exit.
  UniqueIcon headerImage;
  // Libraries loaded by full path at start-up (the theme library and its like).
  std::vector<UniqueModule> libraries;
  // The window toolkit: every window, font and image of the run (the language
  // chooser, the wizard and the dialogs of the actions). Made at start-up.
  std::unique_ptr<Win32WindowServices> ui;
  // An earlier installation of the program, found at start-up; the
  // installation carries it forward (driver/earlier_installation_win.h).
  EarlierInstallation earlier;
};

// Runs the installer; returns the exit code of the run (driver/exit_codes.h).
ExitCode RunInstaller(HINSTANCE instance);

// Start-up steps that tests can run on their own.
// The command-line defaults, then the switches of `commandLine`.
void ReadCommandLine(RunRecord& record, const char* commandLine);
// The installer file and folder, the setup.ini path and "SetupExeDir".
// `setupFolder` is the temporary folder + GUID + "\".
void NoteRunPaths(RunRecord& record, const std::string& installerFile, const std::string& setupFolder);
// Image 1 from the icon resource of `module` (32 x 32); null when missing.
UniqueIcon LoadHeaderImage(HMODULE module);

}  // namespace qv
