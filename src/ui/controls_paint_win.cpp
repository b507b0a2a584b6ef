// Colours of static-drawn controls and panels, the link label's hover state
// and the image boxes' drawing.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls_rules.h"
#include "ui/window_services_records_win.h"

namespace qv {

// Finds the colour a control shows: its own if set, else the nearest panel ancestor's, following
// positive parent numbers; a negative parent, a window, ends the search. The guard ends a parent
// cycle after 1000 steps. On false the outputs are left untouched.
bool ToolkitAccess::BackgroundOf(const S& s, const S::ControlRecord& control, Colour* colour, HBRUSH* brush) {
  const S::ControlRecord* c = &control;
  for (int guard = 0; c != nullptr && guard < 1000; ++guard) {
    // A colour counts only with its brush, since callers paint with the brush.
    if (c->hasBackground && c->backgroundBrush) {
      *colour = c->background;
      *brush = c->backgroundBrush.Get();
      return true;
    }
    c = c->parent > 0 ? Control(s, c->parent) : nullptr;
  }
  return false;
}

// Answers a child's colour message: link labels are always handled, other controls only when an
// ancestor has a colour; false leaves the message to the system.
bool ToolkitAccess::OnControlColour(S& s, HDC dc, HWND control, LRESULT* result) {
  const S::ControlRecord* c = ControlByHandle(s, control);
  if (c == nullptr) return false;
  Colour colour = 0;
  HBRUSH brush = nullptr;
  const bool coloured = BackgroundOf(s, *c, &colour, &brush);
  if (c->kind == ControlKind::LinkLabel) {
    // LinkLabelProc repaints on every hover change, so this picks the hover colour while the mouse
    // is over the label.
    SetTextColor(dc, c->hovered ? c->hoverColour : kColourBlack);
  } else if (coloured) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  } else {
    return false;  // the system's colours
  }
  // Only a link label without any colour in its chain gets here; it takes the button face.
  if (!coloured) {
    colour = GetSysColor(COLOR_BTNFACE);
    brush = GetSysColorBrush(COLOR_BTNFACE);
  }
  SetBkColor(dc, colour);
  // OPAQUE with the brush's colour makes the text background match the erased area.
  SetBkMode(dc, OPAQUE);
  *result = reinterpret_cast<LRESULT>(brush);
  return true;
}

void ToolkitAccess::ErasePanel(S& s, HWND panel, HDC dc) {
  RECT area{};
  GetClientRect(panel, &area);
  Colour colour = 0;
  HBRUSH brush = nullptr;
  const S::ControlRecord* c = ControlByHandle(s, panel);
  // A panel with no colour anywhere in its chain gets the button face.
  if (c == nullptr || !BackgroundOf(s, *c, &colour, &brush)) brush = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &area, brush);
}

bool ToolkitAccess::OnDrawImageBox(S& s, const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_STATIC) return false;
  const S::ControlRecord* c = ControlByHandle(s, item.hwndItem);
  if (c == nullptr || c->kind != ControlKind::ImageBox) return false;

  Colour colour = 0;
  HBRUSH brush = nullptr;
  // The background goes first, so any part the image leaves uncovered matches the panel.
  if (!BackgroundOf(s, *c, &colour, &brush)) brush = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(item.hDC, &item.rcItem, brush);

  const S::ImageRecord* image = Image(s, c->image);
  // An unknown image number leaves only the background.
  if (image == nullptr) return true;
  if (image->icon) {
    // Icons are loaded at the size they are shown in.
    DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, image->icon.Get(), image->width, image->height, 0,
               nullptr, DI_NORMAL);
    return true;
  }
  HDC source = CreateCompatibleDC(item.hDC);
  // Without a memory DC the box shows only its background.
  if (source == nullptr) return true;
  HGDIOBJ old = SelectObject(source, image->bitmap.Get());
  const int width = s.Scale(image->width);
  const int height = s.Scale(image->height);
  if (width == image->width && height == image->height) {
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, source, 0, 0, SRCCOPY);
  } else {
    // A bitmap drawn for 96 DPI grows with the layout around it.
    SetStretchBltMode(item.hDC, HALFTONE);
    // HALFTONE stretching needs the brush origin reset after the mode is set.
    SetBrushOrgEx(item.hDC, 0, 0, nullptr);
    StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, source, 0, 0, image->width,
               image->height, SRCCOPY);
  }
  // The bitmap is deselected before the memory DC is deleted.
  SelectObject(source, old);
  DeleteDC(source);
  return true;
}

void ToolkitAccess::RepaintImageBoxes(S& s, int image) {
  for (const auto& c : s.controls_) {
    // Every image box showing that image number, in any window.
    if (c->kind == ControlKind::ImageBox && c->image == image) InvalidateRect(c->hwnd.Get(), nullptr, TRUE);
  }
}

LRESULT CALLBACK ToolkitAccess::LinkLabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                              DWORD_PTR data) {
  // The record given to SetWindowSubclass in AddLinkLabel; records are heap-allocated, so the
  // pointer survives growth of controls_.
  auto* c = reinterpret_cast<S::ControlRecord*>(data);
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, IDC_HAND));
      // TRUE stops the default handling from setting the arrow cursor again.
      return TRUE;
    case WM_MOUSEMOVE:
      // Only the first move while not hovered asks for WM_MOUSELEAVE, which TrackMouseEvent
      // delivers once per request.
      if (!c->hovered) {
        c->hovered = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    case WM_MOUSELEAVE:
      c->hovered = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_NCDESTROY:
      // Removes the subclass under the id it was installed with before the window goes.
      RemoveWindowSubclass(hwnd, &ToolkitAccess::LinkLabelProc, id);
      break;
    default:
      break;
  }
  // Every message, handled here or not, still reaches the label's own procedure.
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Win32WindowServices::SetControlColour(int control, Colour background) {
  ControlRecord* c = ToolkitAccess::Control(*this, control);
  if (c == nullptr) return;
  UniqueBrush brush(CreateSolidBrush(background));
  // If no brush can be made, the earlier colour stays.
  if (!brush) return;
  c->background = background;
  c->hasBackground = true;
  c->backgroundBrush = std::move(brush);
  // A panel's colour shows through the controls inside it as well.
  InvalidateRect(c->hwnd.Get(), nullptr, TRUE);
  if (c->kind == ControlKind::Panel) RedrawWindow(c->hwnd.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace qv
