#pragma once
// The Win32 side of the wizard window: the colour registry that its window
// callback answers the controls' colour requests from, the document panes'
// streaming, and the separator line above the button row.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/unique_handle_win.h"
#include "ui/wizard_window.h"

namespace qv {

class Win32WindowServices;

// A list of entries (control number, text colour, background colour, and a
// solid brush of the background colour). The window callback looks controls
// up here by handle each time, so an entry whose control is gone is skipped.
class WizardColourRegistry final : public ControlColours {
 public:
  explicit WizardColourRegistry(const Win32WindowServices& ui) : ui_(ui) {}
  void RegisterControlColours(int control, Colour text, Colour background) override;

  // Answers a WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX or WM_CTLCOLORSTATIC for
  // `control`: true with the brush in *result when the control has an entry
  // with a background above 0.
  bool AnswerColourRequest(HDC dc, HWND control, LRESULT* result) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int control;
    Colour text;
    Colour background;
    UniqueBrush brush;
  };
  const Win32WindowServices& ui_;
  std::vector<Entry> entries_;
};

// The window callback of the wizard (Win32WindowServices::SetWindowCallback
// with the registry as context). It sees the messages of every window, and
// handles only the three colour requests of registered controls.
bool WizardCallback(void* registry, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Fills the rich-text pane `control` from the file at `path`, replacing its
// whole content: as rich text when the extension is "rtf" in any letter case,
// else as plain text. A file that cannot be opened leaves the pane as it was.
void LoadDocument(Win32WindowServices& ui, int control, const std::string& path);

// The etched horizontal line of 483 x 2 pixels at x 0, y 300 of window 1, just
// above the buttons (3 pixels longer than the client area; the rest is
// clipped). It belongs to window 1 and goes with it.
void DrawSeparatorLine(Win32WindowServices& ui);

}  // namespace qv
