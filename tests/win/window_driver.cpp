/*
 * Lets a test act on this process's windows as a user would. Top-level windows are found by a
 * predicate (a window-number property, a title, the dialog class), polled every 20 ms until a
 * timeout. Controls are found by dialog identifier anywhere below their window. Clicks are queued
 * with PostMessageA, while reads go through Send, whose 5-second timeout turns a blocked window
 * into a 0 result instead of a stalled script thread. Trees are flattened into display order, so a
 * position means the same item when selecting and when reading. ScriptThread joins when destroyed,
 * and PumpMessagesFor keeps the calling thread's own windows responsive while it waits.
 */
#include "window_driver.h"

#include <commctrl.h>

#include "ui/window_services_win.h"

namespace qv::test {

namespace {

// Also the limit on how long SetCheck waits for its click to take.
constexpr UINT kSendTimeoutMs = 5000;

// Returns 0 both on timeout and on failure, which callers cannot tell apart from a genuine 0;
// WindowTitle, for one, reads that as an empty title.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result)) return 0;
  return static_cast<LRESULT>(result);
}

// Keeps every search to this process, so a window of another program with the same title never
// matches.
bool OfThisProcess(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid == GetCurrentProcessId();
}

// The EnumWindows callback is a lambda without captures, converted to a function pointer; the
// predicate reaches it through the Search struct passed as LPARAM. Returning FALSE stops the
// enumeration at the first visible window of this process that matches.
template <typename Test>
HWND FindTopLevel(Test test) {
  struct Search {
    Test* test;
    HWND found;
  } search{&test, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!OfThisProcess(hwnd) || !IsWindowVisible(hwnd) || !(*s->test)(hwnd)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Tries find at once, then every 20 ms. The tick difference is taken unsigned before the cast, so
// it stays right when GetTickCount wraps. Even a timeout of 0 tries once.
template <typename Find>
HWND WaitFor(Find find, int timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND hwnd = find()) return hwnd;
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return nullptr;
    Sleep(20);
  }
}

// A control the user could reach: it exists, and it and its parents are
// visible and enabled.
bool Reachable(HWND hwnd) { return hwnd != nullptr && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

// Tree items in display order, expanded or not.
std::vector<HTREEITEM> TreeItems(HWND tree) {
  // An iterative walk in display order: go to the first child, else to the next sibling, else
  // climb until an ancestor has a next sibling; it ends when the climb passes the root. For A with
  // children A1 and A2, followed by B, this gives A, A1, A2, B. Collapsed children are included,
  // and the walk stops at 100000 items.
  std::vector<HTREEITEM> items;
  auto next = [tree](HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  };
  HTREEITEM item = next(nullptr, TVGN_ROOT);
  while (item != nullptr && items.size() < 100000) {
    items.push_back(item);
    if (HTREEITEM child = next(item, TVGN_CHILD)) {
      item = child;
      continue;
    }
    while (item != nullptr) {
      if (HTREEITEM sibling = next(item, TVGN_NEXT)) {
        item = sibling;
        break;
      }
      item = next(item, TVGN_PARENT);
    }
  }
  return items;
}

// The buffer is zeroed, so a failed or timed-out send yields an empty string, and text is cut at
// 1023 characters. The pointer is usable by the tree's thread because the tree belongs to this
// process.
std::string TreeItemText(HWND tree, HTREEITEM item) {
  char buffer[1024] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = sizeof buffer;
  Send(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return buffer;
}

// Class names are compared without regard to case.
bool IsClass(HWND hwnd, const char* name) { return lstrcmpiA(ClassOf(hwnd).c_str(), name) == 0; }

}  // namespace

// --- Finding -------------------------------------------------------------------

HWND FindNumberedWindow(int number) {
  // GetPropA yields null for a window without the property, which compares as 0.
  return FindTopLevel([number](HWND hwnd) {
    return reinterpret_cast<INT_PTR>(GetPropA(hwnd, kWindowNumberProperty)) == number;
  });
}

HWND WaitForNumberedWindow(int number, int timeoutMs) {
  return WaitFor([number] { return FindNumberedWindow(number); }, timeoutMs);
}

HWND WaitForWindowTitle(const std::string& title, const char* className, int timeoutMs) {
  return WaitFor(
      [&] {
        return FindTopLevel([&](HWND hwnd) {
          // The title must match exactly, case included; the class is compared only when one is
          // given.
          return WindowTitle(hwnd) == title && (className == nullptr || IsClass(hwnd, className));
        });
      },
      timeoutMs);
}

// Returns true at once for a window that is already destroyed or hidden.
bool WaitForWindowGone(HWND window, int timeoutMs) {
  const DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

// EnumChildWindows visits all descendants, not just direct children, so controls inside panels are
// found; the first one with the identifier wins.
HWND FindControl(HWND window, int number) {
  if (window == nullptr) return nullptr;
  struct Search {
    int number;
    HWND found;
  } search{number, nullptr};
  EnumChildWindows(
      window,
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(hwnd) != s->number) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// --- Acting ----------------------------------------------------------------------

bool ClickButton(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  if (!Reachable(hwnd)) return false;
  // Queued like real input. A BM_CLICK sent from another thread can lose its
  // click under Wine when the focus change it causes cancels the mouse
  // capture between its button-down and button-up.
  return PostMessageA(hwnd, BM_CLICK, 0, 0) != 0;
}

bool ClickLink(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  if (!Reachable(hwnd)) return false;
  // Sent synchronously to the parent; returns true whatever the parent does with it.
  Send(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(control, STN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  return true;
}

bool SetCheck(HWND window, int control, bool checked) {
  if (IsChecked(window, control) == checked) return true;
  if (!ClickButton(window, control)) return false;
  // The click is queued: wait until the window's thread has taken it.
  const DWORD start = GetTickCount();
  // A click posted to this very thread only arrives when the thread takes its messages, so it
  // pumps them here. Another thread takes the click on its own, so the caller only sleeps.
  const bool ownThread = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
  while (IsChecked(window, control) != checked) {
    if (GetTickCount() - start > kSendTimeoutMs) return false;
    if (ownThread) {
      PumpMessagesFor(10);
    } else {
      Sleep(10);
    }
  }
  return true;
}

bool TypeText(HWND window, int control, const std::string& text) {
  HWND hwnd = FindControl(window, control);
  if (hwnd == nullptr) return false;
  // Reachability is not checked here, so a disabled field still takes the text. WM_SETTEXT returns
  // nonzero on success.
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

bool MoveFocus(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  if (!Reachable(hwnd)) return false;
  const DWORD target = GetWindowThreadProcessId(hwnd, nullptr);
  const DWORD self = GetCurrentThreadId();
  // SetFocus returns the previous focus, which may be null even on success, hence the GetFocus
  // check as well.
  if (target == self) return SetFocus(hwnd) != nullptr || GetFocus() == hwnd;
  // SetFocus only reaches windows of the caller's input queue: share it.
  AttachThreadInput(self, target, TRUE);
  SetFocus(hwnd);
  // Read while the input is still attached, since GetFocus reports the focus of the caller's own
  // input queue.
  const bool focused = GetFocus() == hwnd;
  AttachThreadInput(self, target, FALSE);
  return focused;
}

bool SelectItem(HWND window, int control, int position) {
  HWND hwnd = FindControl(window, control);
  if (hwnd == nullptr) return false;
  const WPARAM notifyId = static_cast<WPARAM>(control);
  if (IsClass(hwnd, "ListBox")) {
    Send(hwnd, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
    // LB_SETCURSEL does not notify the parent, so the selection change is sent by hand, as a
    // user's pick would produce it.
    Send(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(notifyId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
    return Send(hwnd, LB_GETCURSEL, 0, 0) == position;
  }
  if (IsClass(hwnd, "ComboBox")) {
    Send(hwnd, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    Send(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(notifyId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
    return Send(hwnd, CB_GETCURSEL, 0, 0) == position;
  }
  if (IsClass(hwnd, WC_TREEVIEWA)) {
    const std::vector<HTREEITEM> items = TreeItems(hwnd);
    HTREEITEM item = nullptr;
    // Position -1 selects no tree item; a position past the end returns false without changing the
    // selection.
    if (position >= 0) {
      if (static_cast<size_t>(position) >= items.size()) return false;
      item = items[static_cast<size_t>(position)];
    }
    Send(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // Read back through SelectedItem, so true only when the caret lands on that display position.
    return SelectedItem(window, control) == position;
  }
  return false;
}

bool HoverControl(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  if (hwnd == nullptr) return false;
  // Client point (2, 2), just inside the control's top-left corner.
  Send(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  return true;
}

// Posted, so this returns before the window has handled the close.
bool RequestClose(HWND window) { return window != nullptr && PostMessageA(window, WM_CLOSE, 0, 0); }

// --- Reading ----------------------------------------------------------------------------

std::string WindowTitle(HWND window) {
  if (window == nullptr) return std::string();
  const LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return std::string();
  // One extra character for the terminator. For "Copy", the length is 4, the buffer 5, and the
  // resize back to 4 uses the count WM_GETTEXT reports.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT got = Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string ControlText(HWND window, int control) { return WindowTitle(FindControl(window, control)); }

std::string ClassOf(HWND hwnd) {
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

std::vector<std::string> ControlItems(HWND window, int control) {
  std::vector<std::string> items;
  HWND hwnd = FindControl(window, control);
  if (hwnd == nullptr) return items;
  const bool list = IsClass(hwnd, "ListBox");
  if (list || IsClass(hwnd, "ComboBox")) {
    const LRESULT count = Send(hwnd, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // A failed length query gives an empty entry rather than skipping the item, so positions
      // still line up with the control.
      const LRESULT length = Send(hwnd, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
      Send(hwnd, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
      text.resize(length > 0 ? static_cast<size_t>(length) : 0);
      items.push_back(text);
    }
  } else if (IsClass(hwnd, WC_TREEVIEWA)) {
    for (HTREEITEM item : TreeItems(hwnd)) items.push_back(TreeItemText(hwnd, item));
  }
  // Controls of any other class give an empty list.
  return items;
}

int SelectedItem(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  if (hwnd == nullptr) return -1;
  // LB_GETCURSEL and CB_GETCURSEL return -1 when nothing is selected, which matches this
  // function's -1.
  if (IsClass(hwnd, "ListBox")) return static_cast<int>(Send(hwnd, LB_GETCURSEL, 0, 0));
  if (IsClass(hwnd, "ComboBox")) return static_cast<int>(Send(hwnd, CB_GETCURSEL, 0, 0));
  if (IsClass(hwnd, WC_TREEVIEWA)) {
    // With no caret item, nothing in the walk matches and the result is -1.
    auto selected = reinterpret_cast<HTREEITEM>(Send(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
    const std::vector<HTREEITEM> items = TreeItems(hwnd);
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] == selected) return static_cast<int>(i);
    }
  }
  return -1;
}

bool IsControlVisible(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  // Reads only the control's own WS_VISIBLE flag, so this is true for a control inside a hidden
  // panel, unlike IsControlShown.
  return hwnd != nullptr && (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool IsControlShown(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  return hwnd != nullptr && IsWindowVisible(hwnd);
}

bool IsControlEnabled(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  return hwnd != nullptr && IsWindowEnabled(hwnd);
}

bool IsChecked(HWND window, int control) {
  HWND hwnd = FindControl(window, control);
  // An indeterminate box counts as not checked.
  return hwnd != nullptr && Send(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

SIZE ClientSize(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // A client rectangle starts at (0, 0), so right and bottom are the width and height.
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// --- Dialogs -----------------------------------------------------------------------

bool WaitForMessageBox(MessageBoxInfo* box, const std::string& title, int timeoutMs) {
  HWND hwnd = WaitFor(
      [&] {
        // "#32770" is the dialog class, so any dialog of this process matches; an empty title
        // accepts any title.
        return FindTopLevel([&](HWND h) { return IsClass(h, "#32770") && (title.empty() || WindowTitle(h) == title); });
      },
      timeoutMs);
  if (hwnd == nullptr) return false;
  box->hwnd = hwnd;
  box->title = WindowTitle(hwnd);
  box->text.clear();
  box->buttons.clear();
  // The message is the box's static text 0xFFFF; fall back to its longest one.
  HWND message = GetDlgItem(hwnd, 0xFFFF);
  if (message != nullptr) box->text = WindowTitle(message);
  struct Walk {
    MessageBoxInfo* box;
    bool haveText;
  } walk{box, message != nullptr};
  EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM data) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(data);
        const std::string cls = ClassOf(child);
        if (lstrcmpiA(cls.c_str(), "Button") == 0 && IsWindowVisible(child)) {
          // Only visible buttons are listed, in child-enumeration order.
          w->box->buttons.push_back(GetDlgCtrlID(child));
        } else if (!w->haveText && lstrcmpiA(cls.c_str(), "Static") == 0) {
          std::string text = WindowTitle(child);
          if (text.size() > w->box->text.size()) w->box->text = text;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return true;
}

bool PressDialogButton(HWND dialog, int button) {
  if (dialog == nullptr) return false;
  HWND hwnd = GetDlgItem(dialog, button);
  // Posted even when no control has that identifier (the handle is then null); true means only
  // that the post succeeded.
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd)) != 0;
}

void AbandonWindows() {
  EnumWindows(
      [](HWND hwnd, LPARAM) -> BOOL {
        if (!OfThisProcess(hwnd) || !IsWindowVisible(hwnd)) return TRUE;
        if (IsClass(hwnd, "#32770")) {
          // For each dialog, presses the first of Cancel, No and OK that it has, tried in that
          // order. The enumeration always continues, so every window of this process gets its
          // action.
          for (int button : {IDCANCEL, IDNO, IDOK}) {
            if (GetDlgItem(hwnd, button) != nullptr) {
              PressDialogButton(hwnd, button);
              break;
            }
          }
        } else {
          PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
      },
      0);
}

// --- Threads -------------------------------------------------------------------------

ScriptThread::ScriptThread(std::function<void()> script) : thread_(std::move(script)) {}
// Joining here means a script that captures by reference, as the test's does, cannot outlive the
// locals it uses.
ScriptThread::~ScriptThread() { Join(); }
void ScriptThread::Join() {
  // The joinable check makes a second Join, as from Join and then the destructor, do nothing.
  if (thread_.joinable()) thread_.join();
}

// Drains the queue, then waits up to the remaining time for new input and drains again. A zero or
// negative ms still drains once.
void PumpMessagesFor(int ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const int left = ms - static_cast<int>(GetTickCount() - start);
    if (left <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
  }
}

}  // namespace qv::test
