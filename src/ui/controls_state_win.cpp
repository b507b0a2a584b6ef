// Texts, states, visibility and focus of the controls.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls_rules.h"
#include "ui/window_services_records_win.h"

namespace qv {

namespace {

std::string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  if (length <= 0) return std::string();
  // One more char for the terminator GetWindowTextA writes; the result is cut to the count it
  // reports.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(hwnd, &text[0], length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

void SetChecked(HWND hwnd, bool checked) {
  SendMessageA(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

void Win32WindowServices::SetControlText(int number, const std::string& text) {
  if (HWND hwnd = ControlHandle(number)) SetWindowTextA(hwnd, text.c_str());
}

std::string Win32WindowServices::GetControlText(int number) const {
  HWND hwnd = ControlHandle(number);
  return hwnd != nullptr ? WindowText(hwnd) : std::string();
}

// Gives state a meaning per kind; kinds without one ignore the call.
void Win32WindowServices::SetControlState(int number, int64_t state) {
  ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr) return;
  HWND hwnd = c->hwnd.Get();
  switch (c->kind) {
    case ControlKind::CheckBox:
      SetChecked(hwnd, state != 0);
      break;
    case ControlKind::Option:
      if (state != 0) {
        // The rest of the group is unchecked before this option is checked, since BS_RADIOBUTTON
        // options do not do it themselves; a zero state only unchecks this option.
        for (int other : ToolkitAccess::GroupOf(*this, number)) {
          if (other != number) SetChecked(ControlHandle(other), false);
        }
      }
      SetChecked(hwnd, state != 0);
      break;
    case ControlKind::ListBox:
      // A negative state or one above INT32_MAX sends -1, which clears the selection.
      SendMessageA(hwnd, LB_SETCURSEL, state >= 0 && state <= INT32_MAX ? static_cast<WPARAM>(state) : -1, 0);
      break;
    case ControlKind::DropDownList:
      SendMessageA(hwnd, CB_SETCURSEL, state >= 0 && state <= INT32_MAX ? static_cast<WPARAM>(state) : -1, 0);
      break;
    case ControlKind::TreeList: {
      HTREEITEM item = nullptr;
      // Out-of-range positions send a null item.
      if (state >= 0 && static_cast<uint64_t>(state) < c->items.size()) item = c->items[static_cast<size_t>(state)].handle;
      SendMessageA(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      // Expands and scrolls so the selected item can be seen.
      if (item != nullptr) SendMessageA(hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
      break;
    }
    case ControlKind::ProgressBar:
      // The raw value is kept for GetControlState and SetProgressMaximum; the bar only gets the
      // mapped step.
      c->progressValue = state;
      SendMessageA(hwnd, PBM_SETPOS, ProgressStep(state, c->progressMinimum, c->progressMaximum), 0);
      break;
    case ControlKind::ImageBox:
      // Non-positive numbers and numbers beyond int range become 0.
      c->image = state > 0 && state <= INT32_MAX ? static_cast<int>(state) : 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    default:
      break;
  }
}

int64_t Win32WindowServices::GetControlState(int number) const {
  const ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr) return 0;
  HWND hwnd = c->hwnd.Get();
  switch (c->kind) {
    case ControlKind::CheckBox:
    case ControlKind::Option:
      // An indeterminate check reads as 0.
      return SendMessageA(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    case ControlKind::ListBox: {
      const LRESULT at = SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
      // -1 when nothing is selected.
      return at == LB_ERR ? -1 : at;
    }
    case ControlKind::DropDownList: {
      const LRESULT at = SendMessageA(hwnd, CB_GETCURSEL, 0, 0);
      return at == CB_ERR ? -1 : at;
    }
    case ControlKind::TreeList: {
      auto item = reinterpret_cast<HTREEITEM>(SendMessageA(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
      // -1 when no item is selected or the selected one is not in the record.
      return ToolkitAccess::TreePosition(*c, item);
    }
    case ControlKind::ProgressBar:
      return c->progressValue;
    case ControlKind::ImageBox:
      // A stored number that no longer names an image reads as 0.
      return IsImage(c->image) ? c->image : 0;
    default:
      return 0;
  }
}

void Win32WindowServices::HideControl(int number, bool hidden) {
  // SW_SHOWNA: showing a control must not activate its window.
  if (HWND hwnd = ControlHandle(number)) ShowWindow(hwnd, hidden ? SW_HIDE : SW_SHOWNA);
}

void Win32WindowServices::DisableControl(int number, bool disabled) {
  if (HWND hwnd = ControlHandle(number)) EnableWindow(hwnd, disabled ? FALSE : TRUE);
}

bool Win32WindowServices::IsControlHidden(int number) const {
  HWND hwnd = ControlHandle(number);
  if (hwnd == nullptr) return false;
  // Reads only the control's own WS_VISIBLE bit, so a shown control inside a hidden window or
  // panel reports not hidden.
  return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) == 0;
}

bool Win32WindowServices::IsControlDisabled(int number) const {
  HWND hwnd = ControlHandle(number);
  // Unknown numbers read as not disabled.
  return hwnd != nullptr && !IsWindowEnabled(hwnd);
}

void Win32WindowServices::FocusControl(int number) {
  if (HWND hwnd = ControlHandle(number)) SetFocus(hwnd);
}

bool Win32WindowServices::IsControl(int number) const { return ControlHandle(number) != nullptr; }

int Win32WindowServices::ControlWindow(int number) const {
  const ControlRecord* c = ToolkitAccess::Control(*this, number);
  // 0 for an unknown control.
  return c != nullptr ? c->window : 0;
}

}  // namespace qv
