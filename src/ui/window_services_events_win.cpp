// The event queue's Win32 side: control notifications and close requests
// become events, and WaitEvent / PollEvent run the message loop until one
// is queued.
#include <windows.h>
#include <commctrl.h>

#include "ui/window_services_records_win.h"

namespace qv {

void ToolkitAccess::QueueEvent(S& s, int code, int window, int control, int kind) {
  s.events_.Push(Event{code, window, control, kind});
}

void ToolkitAccess::OnCommand(S& s, WPARAM wParam, LPARAM lParam) {
  // Only notifications that come from one of our controls count. The dialog
  // keys (Enter, Escape) send commands with IDOK / IDCANCEL, which are control
  // numbers 1 and 2 here; the sender's handle tells them apart.
  HWND sender = reinterpret_cast<HWND>(lParam);
  S::ControlRecord* c = ControlByHandle(s, sender);
  if (c == nullptr || GetDlgCtrlID(sender) != static_cast<int>(LOWORD(wParam))) return;
  const UINT code = HIWORD(wParam);
  int kind = -1;
  switch (c->kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
      if (code == BN_CLICKED) kind = kKindClicked;
      break;
    case ControlKind::Option:
      if (code == BN_CLICKED) {
        s.SetControlState(c->number, 1);  // selects it and clears its group
        kind = kKindClicked;
      }
      break;
    case ControlKind::TextField:
      if (code == EN_SETFOCUS) kind = kKindFocusGained;
      if (code == EN_KILLFOCUS) kind = kKindFocusLost;
      break;
    case ControlKind::ListBox:
      if (code == LBN_SELCHANGE) kind = kKindClicked;
      break;
    case ControlKind::DropDownList:
      if (code == CBN_SELCHANGE) kind = kKindClicked;
      break;
    case ControlKind::LinkLabel:
      if (code == STN_CLICKED) kind = kKindClicked;
      break;
    default:
      break;
  }
  if (kind >= 0) QueueEvent(s, kEventControl, c->window, c->number, kind);
}

void ToolkitAccess::OnNotify(S& s, const NMHDR* header) {
  if (header == nullptr) return;
  S::ControlRecord* c = ControlByHandle(s, header->hwndFrom);
  if (c == nullptr || c->kind != ControlKind::TreeList) return;
  if (header->code != TVN_SELCHANGEDA && header->code != TVN_SELCHANGEDW) return;
  // The A and W forms of NMTREEVIEW share the layout up to `action`.
  const auto* change = reinterpret_cast<const NMTREEVIEWA*>(header);
  if (change->action == TVC_UNKNOWN) return;  // set by the program, not the user
  QueueEvent(s, kEventControl, c->window, c->number, kKindClicked);
}

void ToolkitAccess::Dispatch(S& s, MSG& msg) {
  // The dialog keys (Tab between controls, Space on buttons, arrows within an
  // option group) for our windows.
  HWND top = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (top != nullptr && WindowByHandle(s, top) != nullptr && IsDialogMessageA(top, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

int Win32WindowServices::WaitEvent() {
  for (;;) {
    Event event;
    if (events_.Pop(&event)) {
      lastEvent_ = event;
      return event.code;
    }
    if (windows_.empty()) return kEventNone;  // nothing could ever come
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the outer loop
      return kEventNone;
    }
    if (got < 0) return kEventNone;
    ToolkitAccess::Dispatch(*this, msg);
  }
}

int Win32WindowServices::PollEvent() {
  Event event;
  if (!events_.Pop(&event)) {
    MSG msg;
    while (events_.Empty() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      ToolkitAccess::Dispatch(*this, msg);
    }
    if (!events_.Pop(&event)) return kEventNone;
  }
  lastEvent_ = event;
  return event.code;
}

}  // namespace qv
