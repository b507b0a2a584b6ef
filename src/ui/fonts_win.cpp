// Fonts kept by number, and the fonts of the controls.
#include "ui/controls_rules.h"
#include "ui/window_services_records_win.h"

namespace qv {

bool Win32WindowServices::LoadFont(int number, const std::string& face, int points, bool bold) {
  if (number <= 0) return false;
  UniqueFont font(CreateFontA(FontHeightForPoints(points, dpi_), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                              FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  if (!font) return false;
  FontRecord* record = ToolkitAccess::Font(*this, number);
  if (record == nullptr) {
    fonts_.push_back(std::make_unique<FontRecord>());
    record = fonts_.back().get();
    record->number = number;
  }
  HFONT replacement = font.Get();
  // Controls that use the old font of this number take the new one before the
  // old one is released.
  for (const auto& c : controls_) {
    if (c->font == number) SendMessageA(c->hwnd.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(replacement), TRUE);
  }
  record->font = std::move(font);
  return true;
}

HFONT Win32WindowServices::FontHandle(int number) const {
  const FontRecord* record = ToolkitAccess::Font(*this, number);
  return record != nullptr ? record->font.Get() : nullptr;
}

void Win32WindowServices::SetControlFont(int control, int font) {
  ControlRecord* c = ToolkitAccess::Control(*this, control);
  if (c == nullptr) return;
  HFONT handle = FontHandle(font);
  c->font = handle != nullptr ? font : 0;
  if (handle == nullptr) handle = defaultFont_.Get();
  SendMessageA(c->hwnd.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
}

}  // namespace qv
