#pragma once
// Companion programs and the running-instance check: the rules that decide
// what runs, and the steps that the start-up, the wizard, the end sequence
// and the silent installation call. The decisions are portable; the steps
// themselves (companion_programs_win.cpp, running_instance_win.cpp) start
// processes and ask the system.
#include <cstdint>
#include <functional>
#include <string>

#include "base/message_box.h"
#include "platform/process.h"

namespace qv {

struct RunRecord;
struct SetupConfig;
struct RequesterTexts;

// Shows a message box (title, text, Windows message-box flags) and returns the
// pressed button. The installer passes the window services' ShowMessage.
using MessageFunction =
    std::function<int(const std::string& title, const std::string& text, uint32_t flags)>;

// Calls `show`, or answers OK without asking when there is nothing to show
// the message with.
int AskUser(const MessageFunction& show, const std::string& title, const std::string& text,
            uint32_t flags);

// What the start-up checks need besides the run-time record and the texts.
struct StartupServices {
  MessageFunction showMessage;
  // Removes the setup folder (files directly inside, then the folder).
  std::function<void(const std::string& setupFolder)> removeSetupFolder;
};

// The outcome of the running-instance check and the before-setup program.
// Every outcome but Continue ends the program by the orderly exit; the start-up
// acts on it, so that each way out can later carry an exit code of its own.
enum class StartupCheckResult {
  Continue,
  CancelledAtWarning,     // Cancel on the running-instance warning; setup folder removed
  BeforeSetupMissing,     // no before-setup file: damaged-installation message shown
  BeforeSetupNotStarted,  // the before-setup file could not be started: same message
  BeforeSetupVeto,        // the before-setup program ended with exit code 1
};

// OK and Cancel, warning icon, Cancel as default (0x131).
constexpr uint32_t kRunningInstanceWarningFlags = kMessageOkCancel | kMessageWarningIcon | kMessageSecondButtonDefault;
// (A missing or unstartable before-setup program gets the damaged-installation
// message that package/extraction.h defines.)

// The before-setup program's exit code that vetoes the installation.
constexpr uint32_t kBeforeSetupVetoCode = 1;
// The program whose presence in the setup folder lets the close request stop
// the while-setup program.
extern const char kWhileSetupStopMarker[];  // "StartQV.exe"
// How long the wizard waits after stopping the while-setup program.
constexpr uint32_t kWhileSetupStopPauseMs = 500;

// The run-mode rules, together with Info.PrgFlag. The after-setup program
// runs from the install sequences (install_sequences.cpp).
bool BeforeSetupRuns(int runMode, int32_t prgFlag);
bool AfterSetupRuns(int runMode);

// Every "$Titel" (exact letter case) of `text` replaced by `titel`.
std::string ReplaceTitel(const std::string& text, const std::string& titel);
// The running-instance warning's text: `msg` with "$Titel" replaced, a line
// feed, then `msg2`.
std::string RunningInstanceWarningText(const std::string& msg, const std::string& titel,
                                       const std::string& msg2);

// True when the program about to be installed runs: found by
// Task.MutexString when it is set, else by the process name Settings.ProgExe.
bool RunningInstanceFound(const SetupConfig& config);
// Running-instance check (after the language texts are loaded): when a copy
// runs, the warning asks whether to go on. On Cancel the setup folder is
// removed.
StartupCheckResult CheckRunningInstance(const RunRecord& record, const RequesterTexts& texts,
                                        const StartupServices& services);

// Before-setup program: a missing file is a damaged installation whatever the
// run mode; otherwise it runs, under the run-mode rules, and the start-up
// waits for it. The setup folder is left in place on every way out.
StartupCheckResult RunBeforeSetupProgram(const RunRecord& record, const MessageFunction& show);

// Both start-up checks in order; the first outcome that is not Continue wins.
StartupCheckResult RunStartupChecks(const RunRecord& record, const RequesterTexts& texts,
                                    const StartupServices& services);

// While-setup program (wizard only): started before the event loop; the
// wizard keeps what this gives back until its end.
StartedProgram StartWhileSetupProgram(const RunRecord& record);
// Cancel and Finish: a running while-setup program is stopped and released.
void StopWhileSetupProgram(StartedProgram& program);
// Close request of the wizard window: stopped, but not released, and only
// when the setup folder holds "StartQV.exe".
void StopWhileSetupProgramAtClose(const RunRecord& record, StartedProgram& program);

}  // namespace qv
