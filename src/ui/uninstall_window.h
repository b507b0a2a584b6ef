#pragma once
// The uninstaller's window (window 6): what will be removed, the choice to
// delete every file of the installation folder, OK and Cancel; then a
// progress bar while the removal runs and the outcome with a Ready button.
// The running-instance warning appears in the window's status line, with OK
// to check again and Cancel to stop.
//
// The window's loop runs on WindowServices alone, so a portable test drives
// it with a scripted stand-in; the removal, the running-instance check and the
// administrator login are the caller's (UninstallWindowActions).
#include <cstddef>
#include <functional>
#include <string>

namespace qv {

class WindowServices;

// Control numbers continue after the installer's windows (1 to 66), so that
// a control is named by its number alone in the uninstaller too.
constexpr int kUninstallWindow = 6;
constexpr int kUninstallInfoLabel = 70;     // UninstInfo
constexpr int kUninstallProgramLabel = 71;  // the program's name, bold
constexpr int kUninstallMessageLabel = 72;  // Msg
constexpr int kUninstallDeleteAllCheck = 73;
constexpr int kUninstallProgressBar = 74;  // shown while removing
constexpr int kUninstallStatusLabel = 75;  // Mutex, then Status or Error
constexpr int kUninstallOkButton = 76;
constexpr int kUninstallCancelButton = 77;
constexpr int kUninstallReadyButton = 78;  // shown at the end instead of OK and Cancel

// The texts the window shows, in the installation's language.
struct UninstallWindowTexts {
  std::string titel, uninstInfo, programName, msg, delAll;
  std::string mutex;  // "|" breaks the line
  std::string status, error;
  std::string ok, cancel, ready;
};

using UninstallProgress = std::function<void(size_t done, size_t total)>;

struct UninstallWindowActions {
  // True while the installed program runs (checked each time OK is pressed).
  std::function<bool()> programRunning;
  // Called once the user has confirmed, before anything is removed: the
  // place for the administrator login. May be empty.
  std::function<void()> beforeRemoval;
  // Removes the installation (`deleteAll`: everything in the installation
  // folder), telling `progress` how far it got. True when everything went.
  std::function<bool(bool deleteAll, const UninstallProgress& progress)> remove;
};

enum class UninstallWindowOutcome {
  Cancelled,       // Cancel or the close box before anything was removed
  ProgramRunning,  // given up while the running-instance warning showed
  Removed,         // the removal ran (its result is the caller's)
  NoWindow,        // the window could not be made; nothing was removed
};

// Opens the window, waits for the user's choice, runs the removal and waits
// for Ready (or the close box) at the end.
UninstallWindowOutcome RunUninstallWindow(WindowServices& ui, const UninstallWindowTexts& texts,
                                          const UninstallWindowActions& actions);

}  // namespace qv
