#pragma once
// Drives the installer's windows from a test the way a user would, by window
// and control number, through the Win32 API. The windows' own loops block the
// thread that runs them (WaitEvent), so a test runs the window code on its
// main thread and the user's part in a ScriptThread; every function here works
// from either thread. Nothing here uses screen coordinates.
//
// The functions do not assert (GoogleTest assertions belong on the main
// thread): they report through their results, and the script stores what it
// saw for the test to check afterwards.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

constexpr int kDefaultTimeoutMs = 10000;

// --- Finding windows and controls ------------------------------------------
// The visible numbered window of this process, or nullptr.
HWND FindNumberedWindow(int number);
// Waits until numbered window `number` exists and is visible.
HWND WaitForNumberedWindow(int number, int timeoutMs = kDefaultTimeoutMs);
// Waits for a visible top-level window of this process with exactly this
// title (and this class, when given; "#32770" for message boxes and the
// folder chooser).
HWND WaitForWindowTitle(const std::string& title, const char* className = nullptr,
                        int timeoutMs = kDefaultTimeoutMs);
// Waits until `window` no longer exists (or is hidden).
bool WaitForWindowGone(HWND window, int timeoutMs = kDefaultTimeoutMs);
// Control `number` anywhere below `window` (inside panels too), or nullptr.
HWND FindControl(HWND window, int number);

// --- Acting -----------------------------------------------------------------
// Presses a button, check box or option as a mouse click does (BM_CLICK,
// queued to the window's thread like real input). A hidden or disabled control
// is not pressed, as the user could not reach it: false.
bool ClickButton(HWND window, int control);
// Clicks a link label (its parent gets STN_CLICKED, as from a real click).
bool ClickLink(HWND window, int control);
// Clicks a check box when it does not show `checked` yet, and waits until it
// does (the window's thread must be taking its messages, or this is the thread).
bool SetCheck(HWND window, int control, bool checked);
// Replaces a text field's text (WM_SETTEXT).
bool TypeText(HWND window, int control, const std::string& text);
// Gives the keyboard focus to a control (works across threads).
bool MoveFocus(HWND window, int control);
// Selects an item of a list box, drop-down list or tree list (-1: none).
// List boxes and drop-down lists also tell their window, as for a user's pick.
bool SelectItem(HWND window, int control, int position);
// Moves the mouse over a control (WM_MOUSEMOVE), for hover effects.
bool HoverControl(HWND window, int control);
// Asks a window to close, as its close box or Alt+F4 do (WM_CLOSE).
bool RequestClose(HWND window);

// --- Reading ----------------------------------------------------------------
std::string ControlText(HWND window, int control);
std::string WindowTitle(HWND window);
std::string ClassOf(HWND hwnd);
// Items of a list box, drop-down list or tree list (trees in display order).
std::vector<std::string> ControlItems(HWND window, int control);
// Selected position of a list box, drop-down list or tree list, -1 for none.
int SelectedItem(HWND window, int control);
// Its own visibility flag (what HideControl sets).
bool IsControlVisible(HWND window, int control);
// Really on screen: itself and every parent visible.
bool IsControlShown(HWND window, int control);
bool IsControlEnabled(HWND window, int control);
// BM_GETCHECK == BST_CHECKED for check boxes and options.
bool IsChecked(HWND window, int control);
// Client size in pixels.
SIZE ClientSize(HWND hwnd);

// --- Message boxes and other system dialogs ------------------------------------
struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string title;
  std::string text;
  std::vector<int> buttons;  // identifiers: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7, ...
};
// Waits for a message box of this process ("#32770"); with a title, only that.
bool WaitForMessageBox(MessageBoxInfo* box, const std::string& title = std::string(),
                       int timeoutMs = kDefaultTimeoutMs);
// Presses the button with identifier `button` of a dialog (a message box,
// the folder chooser).
bool PressDialogButton(HWND dialog, int button);

// The way out when a script step fails: presses the first button of every
// dialog of this process and asks every other top-level window of it to close,
// so that the loop on the main thread ends and the test can report.
void AbandonWindows();

// --- Pictures for the documentation --------------------------------------------
// Saves what `window` shows on the screen (frame included) as a 24-bit .bmp, or
// as .png when `path` ends in ".png". The window must be visible and on top.
bool SaveWindowImage(HWND window, const std::string& path);

// --- The user's part ---------------------------------------------------------------
// Runs `script` on a second thread; the destructor waits for it. The script
// should end every window it opens on its own (a close request or a button),
// so that the main thread's loop returns even when a step fails.
class ScriptThread {
 public:
  explicit ScriptThread(std::function<void()> script);
  ~ScriptThread();
  ScriptThread(const ScriptThread&) = delete;
  ScriptThread& operator=(const ScriptThread&) = delete;
  void Join();

 private:
  std::thread thread_;
};

// Pumps this thread's messages for `ms` milliseconds (so that windows paint
// before a screenshot, or a timer fires).
void PumpMessagesFor(int ms);

}  // namespace qv::test
