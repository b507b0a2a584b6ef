// Numbered windows, the shared window procedure, and the object's lifetime.
#include "ui/window_services_win.h"

#include <windows.h>
#include <commctrl.h>

#include "ui/controls_rules.h"
#include "ui/window_services_records_win.h"

namespace qv {

// These are the class names RegisterClasses registers. Windows of kWindowClassName get the
// button-face background brush; panels of kPanelClassName get none.
const char kWindowClassName[] = "QuorvelWindow";
const char kPanelClassName[] = "QuorvelPanel";
// OpenNumberedWindow sets this property to the window number, cast to a HANDLE, and WindowProc
// removes it on WM_NCDESTROY.
const char kWindowNumberProperty[] = "QuorvelWindowNumber";

namespace {

// Reads the screen's vertical logical DPI. It falls back to 96 when no screen DC is available or
// the reported value is not positive.
int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 96;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// Where a window of the given outer size goes when it is centred over `over`
// (a window) or, without one, over the work area of the primary screen.
POINT CentredPosition(HWND over, int width, int height) {
  // The area to centre over is the rectangle of `over`. Without it, the work area is used, and the
  // full primary screen size when even that query fails.
  RECT area{};
  if (over == nullptr || !GetWindowRect(over, &area)) {
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
      area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
  }
  // Example: a 1920 x 1040 work area at 0,0 and a 500 x 400 window give 710, 320. A window larger
  // than the area gets a negative offset, which is not clamped.
  POINT p{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
  return p;
}

}  // namespace

// --- Lookups ---------------------------------------------------------------

Win32WindowServices::WindowRecord* ToolkitAccess::Window(const S& s, int number) {
  // This is a linear scan. Window numbers are unique because OpenNumberedWindow closes any window
  // of the same number first.
  for (const auto& w : s.windows_) {
    if (w->number == number) return w.get();
  }
  return nullptr;
}

Win32WindowServices::WindowRecord* ToolkitAccess::WindowByHandle(const S& s, HWND hwnd) {
  // A null handle is refused, so it never matches a record whose handle has already been released.
  if (hwnd == nullptr) return nullptr;
  for (const auto& w : s.windows_) {
    if (w->hwnd.Get() == hwnd) return w.get();
  }
  return nullptr;
}

Win32WindowServices::ControlRecord* ToolkitAccess::Control(const S& s, int number) {
  for (const auto& c : s.controls_) {
    if (c->number == number) return c.get();
  }
  return nullptr;
}

Win32WindowServices::ControlRecord* ToolkitAccess::ControlByHandle(const S& s, HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (const auto& c : s.controls_) {
    if (c->hwnd.Get() == hwnd) return c.get();
  }
  return nullptr;
}

// Each lookup returns nullptr when no record has the number or handle, and callers treat that as
// "not open".
Win32WindowServices::FontRecord* ToolkitAccess::Font(const S& s, int number) {
  for (const auto& f : s.fonts_) {
    if (f->number == number) return f.get();
  }
  return nullptr;
}

Win32WindowServices::ImageRecord* ToolkitAccess::Image(const S& s, int number) {
  for (const auto& i : s.images_) {
    if (i->number == number) return i.get();
  }
  return nullptr;
}

// --- The window procedure of numbered windows and panels --------------------

LRESULT CALLBACK ToolkitAccess::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the create parameters. For numbered windows, OpenNumberedWindow passes
  // `this` as lpCreateParams, so the object pointer is stored before the later messages that need
  // it.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* s = reinterpret_cast<S*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE, and windows created without an object pointer, get
  // default handling.
  if (s == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);

  // The registered callback sees every message first. When it claims one, all handling below is
  // skipped, including the close-request event and the WM_NCDESTROY bookkeeping.
  if (s->callback_ != nullptr) {
    LRESULT result = 0;
    if (s->callback_(s->callbackContext_, hwnd, message, wParam, lParam, &result)) return result;
  }

  switch (message) {
    case WM_COMMAND:
      // Notifications from child controls are turned into events, and the message is reported as
      // handled.
      OnCommand(*s, wParam, lParam);
      return 0;
    case WM_NOTIFY:
      OnNotify(*s, reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      LRESULT result = 0;
      // OnControlColour supplies the result to return when it colours the control. When it
      // declines, the static control gets the default colours.
      if (OnControlColour(*s, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), &result)) {
        return result;
      }
      break;
    }
    case WM_DRAWITEM:
      // Image boxes report TRUE once drawn; any other owner-drawn item falls through to
      // DefWindowProc.
      if (OnDrawImageBox(*s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_ERASEBKGND:
      // A window in controls_ that reaches this procedure is a panel. Top-level windows fall
      // through to DefWindowProc, which paints the button-face class brush. The panel class has no
      // brush, so ErasePanel does all the painting and returning 1 marks the background as erased.
      if (ControlByHandle(*s, hwnd) != nullptr) {  // a panel
        ErasePanel(*s, hwnd, reinterpret_cast<HDC>(wParam));
        return 1;
      }
      break;
    case WM_CLOSE:
      // A close request is the program's to answer: the window stays.
      if (S::WindowRecord* w = WindowByHandle(*s, hwnd)) QueueEvent(*s, kEventCloseRequest, w->number, 0, 0);
      // Returning without DefWindowProc keeps the default close handling from destroying the
      // window.
      return 0;
    case WM_NCDESTROY:
      // The number property is removed while the window still exists.
      RemovePropA(hwnd, kWindowNumberProperty);
      // Destroyed from outside (for instance with its owner): forget it.
      if (S::WindowRecord* w = WindowByHandle(*s, hwnd)) {
        // Its controls are gone already: drop the handles without destroying.
        for (const auto& c : s->controls_) {
          if (c->window == w->number) c->hwnd.Release();
        }
        // The window's own handle is released too, so CloseNumberedWindow below does not destroy a
        // window that is already being destroyed.
        w->hwnd.Release();
        s->CloseNumberedWindow(w->number);
      }
      // break, so that DefWindowProc still sees WM_NCDESTROY.
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Registers both classes with the one shared WindowProc. A class that is already registered counts
// as success, so a second object in the same process is still ready. The 1 or 0 returned becomes
// ready_.
int ToolkitAccess::RegisterClasses(S& s) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &ToolkitAccess::WindowProc;
  wc.hInstance = s.instance_;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClassName;
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  // The same structure is reused, so the panel class differs from the window class only in name
  // and brush.
  wc.hbrBackground = nullptr;  // panels paint their own colour
  wc.lpszClassName = kPanelClassName;
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  return 1;
}

// --- Lifetime ----------------------------------------------------------------

Win32WindowServices::Win32WindowServices(HINSTANCE instance, int dpi)
    : instance_(instance), dpi_(dpi > 0 ? dpi : SystemDpi()) {
  // The progress bar, tree view and standard common control classes are loaded before any control
  // is created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // The default font is 8 points at the object's DPI, so dpi_ must already be set; it is, because
  // dpi_ is initialised in the constructor's member list.
  defaultFont_.Reset(CreateFontA(FontHeightForPoints(8, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, "MS Shell Dlg"));
  // ready_ stays false when either class fails to register, and OpenNumberedWindow then refuses
  // every window.
  ready_ = ToolkitAccess::RegisterClasses(*this);
}

Win32WindowServices::~Win32WindowServices() { Shutdown(); }

void Win32WindowServices::Shutdown() {
  images_.clear();
  while (!windows_.empty()) CloseNumberedWindow(windows_.back()->number);
  fonts_.clear();
  // Pending events and the last read event are dropped, so a reused object starts with an empty
  // queue.
  events_.Clear();
  lastEvent_ = Event{};
  // The callback is cleared only after the windows are closed, so it still sees the messages sent
  // while they are destroyed.
  callback_ = nullptr;
  callbackContext_ = nullptr;
}

int Win32WindowServices::Scale(int pixels) const { return ScaleForDpi(pixels, dpi_); }

void Win32WindowServices::SetWindowCallback(WindowCallback callback, void* context) {
  callback_ = callback;
  callbackContext_ = context;
}

// --- Windows ------------------------------------------------------------------

bool Win32WindowServices::OpenNumberedWindow(int number, int x, int y, int clientWidth, int clientHeight,
                                             const std::string& title, int flags, int owner) {
  // Refused when the classes are not registered, for numbers of 0 or below, and in a windowless
  // run.
  if (!ready_ || number <= 0 || windowless_) return false;
  // Reopening a number first closes the old window, together with its controls and owned windows.
  CloseNumberedWindow(number);

  // kWindowTitleBar alone gives a caption without a system menu, and kWindowCloseBox gives both.
  // With neither flag, the style is replaced by a popup with a thin border.
  DWORD style = WS_OVERLAPPED | WS_CLIPSIBLINGS;
  if (flags & (kWindowTitleBar | kWindowCloseBox)) style |= WS_CAPTION;
  if (flags & kWindowCloseBox) style |= WS_SYSMENU;
  if (!(flags & (kWindowTitleBar | kWindowCloseBox))) style = WS_POPUP | WS_BORDER;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  // The client size is scaled, then grown by AdjustWindowRectEx to the outer size the window is
  // created with, so the client area comes out at the requested size.
  RECT frame{0, 0, Scale(clientWidth), Scale(clientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;

  // An owner of 0, or one that is not open, gives a null handle. The window is then unowned and
  // its record's owner is 0.
  HWND ownerHwnd = WindowHandle(owner);
  POINT at{Scale(x), Scale(y)};
  // kWindowCentreScreen wins over kWindowCentreOwner. Centring on the owner uses the active window
  // when there is no owner. Without either flag, the scaled x and y are used.
  if (flags & kWindowCentreScreen) {
    at = CentredPosition(nullptr, width, height);
  } else if (flags & kWindowCentreOwner) {
    at = CentredPosition(ownerHwnd != nullptr ? ownerHwnd : GetActiveWindow(), width, height);
  }

  UniqueWindow hwnd(CreateWindowExA(exStyle, kWindowClassName, title.c_str(), style, at.x, at.y, width, height,
                                    ownerHwnd, nullptr, instance_, this));
  // Nothing is recorded when creation fails, but any earlier window with this number has already
  // been closed.
  if (!hwnd) return false;
  SetPropA(hwnd.Get(), kWindowNumberProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(number)));

  auto record = std::make_unique<WindowRecord>();
  record->number = number;
  record->owner = ownerHwnd != nullptr ? owner : 0;
  record->hwnd = std::move(hwnd);
  HWND created = record->hwnd.Get();
  windows_.push_back(std::move(record));
  // The new window becomes the target for new controls, with no panel open.
  currentWindow_ = number;
  panelStack_.clear();
  // With kWindowHidden, the window stays invisible until ShowNumberedWindow is called.
  if (!(flags & kWindowHidden)) {
    ShowWindow(created, SW_SHOW);
    UpdateWindow(created);
  }
  return true;
}

void Win32WindowServices::ShowNumberedWindow(int number, bool hidden) {
  HWND hwnd = WindowHandle(number);
  if (hwnd == nullptr) return;
  if (hidden) {
    ShowWindow(hwnd, SW_HIDE);
  } else {
    ShowWindow(hwnd, SW_SHOW);
    // Showing also brings the window to the foreground.
    SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
  }
}

void Win32WindowServices::CloseNumberedWindow(int number) {
  size_t at = windows_.size();
  // When no window matches, at stays equal to the size and nothing happens.
  for (size_t i = 0; i < windows_.size(); ++i) {
    if (windows_[i]->number == number) at = i;
  }
  if (at == windows_.size()) return;
  // Windows owned by this one would go down with it behind our back.
  for (size_t i = windows_.size(); i-- > 0;) {
    // The recursive closes can remove several entries, so the index is checked against the current
    // size before it is used.
    if (i < windows_.size() && windows_[i]->owner == number) CloseNumberedWindow(windows_[i]->number);
  }
  // The controls are destroyed while their parent window still exists.
  ToolkitAccess::DestroyWindowControls(*this, number);
  for (size_t i = 0; i < windows_.size(); ++i) {
    if (windows_[i]->number != number) continue;
    // The record leaves windows_ before its handle is destroyed, so WM_NCDESTROY finds no record
    // and does not close the number a second time.
    std::unique_ptr<WindowRecord> record = std::move(windows_[i]);
    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
    record.reset();  // DestroyWindow, after the record has left the list
    break;
  }
  // Events still queued for this window are dropped.
  events_.RemoveWindow(number);
  if (currentWindow_ == number) {
    currentWindow_ = 0;
    panelStack_.clear();
  }
}

bool Win32WindowServices::IsNumberedWindow(int number) const { return WindowHandle(number) != nullptr; }

void Win32WindowServices::SetWindowTitle(int number, const std::string& title) {
  if (HWND hwnd = WindowHandle(number)) SetWindowTextA(hwnd, title.c_str());
}

void Win32WindowServices::EnableNumberedWindow(int number, bool enabled) {
  if (HWND hwnd = WindowHandle(number)) EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

// Later Add* calls place their controls in this window, outside any panel.
bool Win32WindowServices::UseWindowForControls(int number) {
  if (WindowHandle(number) == nullptr) return false;
  currentWindow_ = number;
  panelStack_.clear();
  return true;
}

HWND Win32WindowServices::WindowHandle(int number) const {
  const WindowRecord* w = ToolkitAccess::Window(*this, number);
  return w != nullptr ? w->hwnd.Get() : nullptr;
}

HWND Win32WindowServices::ControlHandle(int number) const {
  const ControlRecord* c = ToolkitAccess::Control(*this, number);
  return c != nullptr ? c->hwnd.Get() : nullptr;
}

// Numbered windows are checked before controls. Any other handle, including a null one, gives 0.
int Win32WindowServices::WindowNumberOf(HWND hwnd) const {
  if (const WindowRecord* w = ToolkitAccess::WindowByHandle(*this, hwnd)) return w->number;
  if (const ControlRecord* c = ToolkitAccess::ControlByHandle(*this, hwnd)) return c->window;
  return 0;
}

}  // namespace qv
