#pragma once
// The wizard's page flow: preparing the window, the event loop, Next and Back
// between the five pages (1 welcome, 2 licence, 3 settings, 4 information,
// 5 install), Cancel, the close request, and the controls of the settings page.
//
// The decisions are functions of data and of the window services, so they run
// against a scripted stand-in in portable tests. What the flow asks of the
// machine (programs, files, the other windows, the install sequence) goes
// through WizardHost; page_flow_win.cpp supplies the real one.
#include <cstdint>
#include <string>

namespace qv {

class WindowServices;
struct RunRecord;
struct TextTable;

class WizardHost {
 public:
  virtual ~WizardHost() = default;
  // --- Preparation -----------------------------------------------------------
  virtual void InstallWindowCallback() = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Fills a rich-text pane from a document file.
  virtual void LoadDocument(int pane, const std::string& path) = 0;
  // ApplySettings: the run's settings values from the previous installation
  // and setup.ini.
  virtual void ApplySettings() = 0;
  // SpecialFolder(2): the current user's start-menu Programs folder.
  virtual std::string UserProgramsFolder() = 0;
  virtual void DrawSeparatorLine() = 0;
  virtual void StartWhileSetupProgram() = 0;
  // --- Events ------------------------------------------------------------------
  // Cancel and Finish: a running while-setup program is stopped and released.
  virtual void StopWhileSetupProgram() = 0;
  // Close request: stopped when "StartQV.exe" is among the setup files.
  virtual void StopWhileSetupProgramAtClose() = 0;
  virtual void RemoveSetupFolder() = 0;
  // Opens the homepage `link` with the system's URL handler.
  virtual void OpenHomepage(const std::string& link) = 0;
  // BrowseStartMenuFolder: "" or relative folder + "|" + Programs folder.
  virtual std::string BrowseStartMenuFolder() = 0;
  // The Install command; `startMenuBase` is the Programs folder that the
  // start-menu folder is relative to.
  virtual void Install(const std::string& startMenuBase) = 0;
  // True when the Install command was cancelled during the copy and put
  // back: the wizard then ends as cancelled.
  virtual bool InstallCancelled() const { return false; }
};

// The window title that the driver passes: Info.Titel, and when Info.Version
// is not empty a blank and the version.
std::string WizardTitle(const std::string& titel, const std::string& version);

// The installation folder field after it lost the focus: `text` with its "\",
// followed by the program folder name, unless it contains that name already
// (an exact comparison; an empty name counts as not contained), in which case
// the text stays exactly as typed.
std::string CompleteInstallFolder(const std::string& text, const std::string& programFolderName);
// A folder picked in the folder chooser (it ends with "\"): kept when it ends
// with the program folder name (with or without "\"), else the name is added.
std::string ChosenInstallFolder(const std::string& folder, const std::string& programFolderName);
// The start-menu field after it lost the focus: the start-menu folder name
// (without a trailing "\") when the field is empty; the text unchanged when it
// contains the name; else the text with its "\" followed by the name.
std::string CompleteStartMenuField(const std::string& text, const std::string& startMenuName);

// What a start-menu browser result does to the settings page.
struct BrowsedStartMenu {
  bool chosen = false;          // false: nothing was picked, nothing changes
  std::string fieldText;        // MenuDirField: the relative folder with its "\"
  std::string programsFolder;   // the Programs folder picked in, with its "\"
  std::string startMenuFolder;  // programsFolder + fieldText
};
// `result` is "relative|programs"; the start-menu folder name's last part is
// added to the picked folder unless it already ends with it.
BrowsedStartMenu ApplyBrowsedStartMenu(const std::string& result, const std::string& startMenuName);

// The wizard's own state beside the run-time record.
struct WizardFlow {
  // The page shown: 1 welcome, 2 licence, 3 settings, 4 information,
  // 5 install; a signed 8-bit number that moves by one.
  int8_t pageNumber = 1;
  bool quit = false;       // the event loop ends
  bool cancelled = false;  // Cancel, or no more events: the after-setup program does not run
  // The Programs folder the start-menu folder is relative to: the current
  // user's after the binding, the one picked in the browser afterwards.
  std::string startMenuBase;
};

// Next and Back by their tables: the page number moves, panels and buttons are
// hidden and shown, the header texts change. Pages whose pane is empty
// (LicenceText, InfoText at the moment of the move) are skipped.
void NextPage(WindowServices& ui, WizardFlow& flow, const TextTable& texts);
void BackPage(WindowServices& ui, WizardFlow& flow, const TextTable& texts);

// Cancel: stops the while-setup program, clears the start-program and reboot
// flags, sets the cancelled and quit flags.
void CancelWizard(RunRecord& record, WizardFlow& flow, WizardHost& host);
// Finish: stops the while-setup program, takes the start-program flag from
// RunProgCheck, sets the quit flag.
void FinishWizard(WindowServices& ui, RunRecord& record, WizardFlow& flow, WizardHost& host);

// Handles one control event of the wizard (by control number, whatever the
// window it came from) or a close request of window 1.
void DispatchWizardEvent(WindowServices& ui, RunRecord& record, const TextTable& texts, WizardHost& host,
                         WizardFlow& flow, int event);

// The set-up after BuildWizardWindow, in its order: the window callback, the
// two documents (AcceptNoOption selected between them), ApplySettings and the
// binding of the settings page, the images, the separator line; then the
// while-setup program. Clears the cancelled and quit flags and starts on page 1.
void PrepareWizard(WindowServices& ui, RunRecord& record, const TextTable& texts, WizardHost& host,
                   WizardFlow& flow);

// Waits for events and dispatches them until the quit flag is set; then frees
// images 2 and 1 and closes window 1. When the window services can deliver no
// more events (the window was destroyed behind the flow's back), the wizard
// ends as if cancelled rather than wait for ever.
void RunWizardLoop(WindowServices& ui, RunRecord& record, const TextTable& texts, WizardHost& host,
                   WizardFlow& flow);

}  // namespace qv
