// The wizard's colour registry and callback, and its separator line.
#include "ui/wizard_window_win.h"

#include "ui/window_services_win.h"

namespace qv {

void WizardColourRegistry::RegisterControlColours(int control, Colour text, Colour background) {
  UniqueBrush brush(CreateSolidBrush(background));
  for (Entry& entry : entries_) {
    if (entry.control != control) continue;
    entry.text = text;
    entry.background = background;
    entry.brush = std::move(brush);
    return;
  }
  entries_.push_back(Entry{control, text, background, std::move(brush)});
}

bool WizardColourRegistry::AnswerColourRequest(HDC dc, HWND control, LRESULT* result) const {
  if (control == nullptr) return false;
  for (const Entry& entry : entries_) {
    HWND handle = ui_.ControlHandle(entry.control);
    if (handle == nullptr || handle != control) continue;  // gone, or another control
    if (entry.background == 0 || !entry.brush) return false;
    SetTextColor(dc, entry.text);
    SetBkColor(dc, entry.background);
    SetBkMode(dc, OPAQUE);
    *result = reinterpret_cast<LRESULT>(entry.brush.Get());
    return true;
  }
  return false;
}

bool WizardCallback(void* registry, HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (registry == nullptr) return false;
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      return static_cast<const WizardColourRegistry*>(registry)->AnswerColourRequest(
          reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), result);
    default:
      return false;
  }
}

void DrawSeparatorLine(Win32WindowServices& ui) {
  HWND window = ui.WindowHandle(kWizardWindow);
  if (window == nullptr) return;
  // A child of window 1 without a number: it is destroyed with the window, so
  // nothing else owns it.
  HWND line = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, ui.Scale(0), ui.Scale(300),
                              ui.Scale(483), ui.Scale(2), window, nullptr,
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)), nullptr);
  // The static control may widen itself for its edge when it is created; the
  // line keeps the size it is given.
  if (line != nullptr) {
    SetWindowPos(line, nullptr, ui.Scale(0), ui.Scale(300), ui.Scale(483), ui.Scale(2),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace qv
