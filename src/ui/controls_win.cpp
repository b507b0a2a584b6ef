// Creating and destroying the controls of the numbered windows.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "platform/dll_loading_win.h"
#include "ui/controls_rules.h"
#include "ui/window_services_records_win.h"

namespace qv {

namespace {

// The rich-edit library is taken from the system folder only: a copy beside
// Install.exe (a downloads folder) must never be loaded.
UniqueModule LoadRichEditLibrary() { return LoadSystemLibrary("Riched20.dll"); }

// Descends from the panel `panel` (directly or through other panels)?
bool IsInsidePanel(const Win32WindowServices::ControlRecord& c, int panel,
                   const Win32WindowServices& s) {
  // Positive parents are panel numbers; a negative one is a window and ends the walk.
  int parent = c.parent;
  // The guard ends a parent cycle after 1000 steps.
  for (int guard = 0; parent > 0 && guard < 1000; ++guard) {
    if (parent == panel) return true;
    const Win32WindowServices::ControlRecord* p = ToolkitAccess::Control(s, parent);
    if (p == nullptr) return false;
    parent = p->parent;
  }
  return false;
}

}  // namespace

// Creates the native control in the current window, inside the innermost open panel, and appends
// its record to controls_, whose order is the creation order the option group rule reads. An
// existing control with the same number is destroyed first, together with its children if it is a
// panel. Returns null for a bad number, a missing window or a failed creation.
Win32WindowServices::ControlRecord* ToolkitAccess::CreateControl(S& s, ControlKind kind, int number, int x,
                                                                 int y, int w, int h, const char* className,
                                                                 DWORD style, DWORD exStyle,
                                                                 const std::string& text) {
  // Control numbers travel in the 16-bit identifier of WM_COMMAND.
  if (number <= 0 || number > 0xFFFF) return nullptr;
  // Controls always go into currentWindow_, which must already have its native window.
  S::WindowRecord* window = Window(s, s.currentWindow_);
  if (window == nullptr || !window->hwnd) return nullptr;
  // Runs before the panel stack is checked, since it may remove a panel still on the stack.
  DestroyControl(s, number);

  // The panel stack may name a panel that was replaced meanwhile.
  while (!s.panelStack_.empty() && Control(s, s.panelStack_.back()) == nullptr) s.panelStack_.pop_back();
  // Window-level controls are keyed by minus the window number, the same key ControlSlot uses.
  const int parentKey = s.panelStack_.empty() ? -window->number : s.panelStack_.back();
  // The loop above has popped stale panels, so Control(s, parentKey) finds a record here.
  HWND parent = parentKey < 0 ? window->hwnd.Get() : Control(s, parentKey)->hwnd.Get();

  // Options that follow an option in the same parent continue its group; any
  // other control starts a new group (for the keyboard's arrow keys).
  if (kind == ControlKind::Option) {
    // The last control created in the same parent, looked up before this one is added.
    const S::ControlRecord* previous = nullptr;
    for (const auto& c : s.controls_) {
      if (c->parent == parentKey) previous = c.get();
    }
    if (previous == nullptr || previous->kind != ControlKind::Option) style |= WS_GROUP;
  } else if (kind != ControlKind::Panel) {
    // Panels are the one kind never given WS_GROUP here.
    style |= WS_GROUP;
  }

  // Position and size are in 96-DPI units passed through s.Scale; the control number becomes the
  // child identifier, and only panels receive the services object as creation parameter.
  UniqueWindow hwnd(CreateWindowExA(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                    s.Scale(x), s.Scale(y), s.Scale(w), s.Scale(h), parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)), s.instance_,
                                    kind == ControlKind::Panel ? &s : nullptr));
  if (!hwnd) return nullptr;
  // Every control gets the default font; FALSE asks for no redraw.
  SendMessageA(hwnd.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(s.defaultFont_.Get()), FALSE);

  auto record = std::make_unique<S::ControlRecord>();
  record->number = number;
  record->window = window->number;
  record->parent = parentKey;
  record->kind = kind;
  record->hwnd = std::move(hwnd);
  // Each record is heap-allocated, so the pointer returned here and the one kept by a link label's
  // subclass survive later growth of controls_.
  s.controls_.push_back(std::move(record));
  return s.controls_.back().get();
}

// Destroys by erasing records from controls_; for a panel, every control nested in it at any depth
// goes first, walking from the end.
void ToolkitAccess::DestroyControl(S& s, int number) {
  const S::ControlRecord* target = Control(s, number);
  if (target == nullptr) return;
  // Controls inside a panel go first, the latest first, then the panel.
  if (target->kind == ControlKind::Panel) {
    // Walking backwards keeps the indices still to visit valid after an erase.
    for (size_t i = s.controls_.size(); i-- > 0;) {
      if (IsInsidePanel(*s.controls_[i], number, s)) {
        s.controls_.erase(s.controls_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // Only the first record with the number is removed.
  for (size_t i = 0; i < s.controls_.size(); ++i) {
    if (s.controls_[i]->number == number) {
      s.controls_.erase(s.controls_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

// Removes every record of the window, latest first.
void ToolkitAccess::DestroyWindowControls(S& s, int window) {
  for (size_t i = s.controls_.size(); i-- > 0;) {
    if (s.controls_[i]->window == window) s.controls_.erase(s.controls_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Builds the slots from controls_ in creation order, the order ExclusiveGroupOf expects.
std::vector<int> ToolkitAccess::GroupOf(const S& s, int option) {
  std::vector<ControlSlot> slots;
  slots.reserve(s.controls_.size());
  for (const auto& c : s.controls_) slots.push_back(ControlSlot{c->number, c->parent, c->kind == ControlKind::Option});
  return ExclusiveGroupOf(slots, option);
}

// --- The control kinds ----------------------------------------------------------

bool Win32WindowServices::AddPanel(int number, int x, int y, int w, int h, int flags) {
  // WS_EX_CONTROLPARENT lets dialog keyboard navigation step into the panel's children;
  // kPanelSunken adds a client edge.
  const DWORD exStyle = WS_EX_CONTROLPARENT | ((flags & kPanelSunken) ? WS_EX_CLIENTEDGE : 0);
  ControlRecord* c = ToolkitAccess::CreateControl(*this, ControlKind::Panel, number, x, y, w, h, kPanelClassName,
                                                  0, exStyle, std::string());
  if (c == nullptr) return false;
  // Later controls go into this panel until EndPanel.
  panelStack_.push_back(number);
  return true;
}

void Win32WindowServices::EndPanel() {
  // An EndPanel with no open panel does nothing.
  if (!panelStack_.empty()) panelStack_.pop_back();
}

bool Win32WindowServices::AddLabel(int number, int x, int y, int w, int h, const std::string& text, int flags) {
  // Texts come from language files and are shown as written: no "&" prefixes.
  DWORD style = SS_NOPREFIX;
  // kLabelCentre wins when both alignment flags are set.
  if (flags & kLabelCentre) {
    style |= SS_CENTER;
  } else if (flags & kLabelRight) {
    style |= SS_RIGHT;
  }
  return ToolkitAccess::CreateControl(*this, ControlKind::Label, number, x, y, w, h, "STATIC", style, 0, text) !=
         nullptr;
}

bool Win32WindowServices::AddButton(int number, int x, int y, int w, int h, const std::string& text) {
  return ToolkitAccess::CreateControl(*this, ControlKind::Button, number, x, y, w, h, "BUTTON",
                                      BS_PUSHBUTTON | WS_TABSTOP, 0, text) != nullptr;
}

bool Win32WindowServices::AddCheckBox(int number, int x, int y, int w, int h, const std::string& text) {
  return ToolkitAccess::CreateControl(*this, ControlKind::CheckBox, number, x, y, w, h, "BUTTON",
                                      BS_AUTOCHECKBOX | WS_TABSTOP, 0, text) != nullptr;
}

bool Win32WindowServices::AddOption(int number, int x, int y, int w, int h, const std::string& text) {
  // Not BS_AUTORADIOBUTTON: the toolkit applies its own group rule on a click,
  // so that a click and SetControlState agree on the group.
  return ToolkitAccess::CreateControl(*this, ControlKind::Option, number, x, y, w, h, "BUTTON",
                                      BS_RADIOBUTTON | WS_TABSTOP, 0, text) != nullptr;
}

bool Win32WindowServices::AddTextField(int number, int x, int y, int w, int h, const std::string& text, int flags) {
  // kTextMasked hides the typed characters.
  const DWORD style = ES_AUTOHSCROLL | WS_TABSTOP | ((flags & kTextMasked) ? ES_PASSWORD : 0);
  return ToolkitAccess::CreateControl(*this, ControlKind::TextField, number, x, y, w, h, "EDIT", style,
                                      WS_EX_CLIENTEDGE, text) != nullptr;
}

bool Win32WindowServices::AddRichTextPane(int number, int x, int y, int w, int h) {
  // Loaded with the first rich pane; a failed load is tried again with the next one.
  if (!richEditLibrary_) richEditLibrary_ = LoadRichEditLibrary();
  // ES_DISABLENOSCROLL: both scroll bars stay, also while the text fits.
  const DWORD style =
      ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_DISABLENOSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
  ControlRecord* c = nullptr;
  if (richEditLibrary_) {
    c = ToolkitAccess::CreateControl(*this, ControlKind::RichText, number, x, y, w, h, RICHEDIT_CLASSA, style,
                                     WS_EX_CLIENTEDGE, std::string());
  }
  // A failed rich-edit creation also falls back to the plain edit control below.
  if (c != nullptr) {
    SendMessageA(c->hwnd.Get(), EM_SETTARGETDEVICE, 0, 0);  // wrap at the pane's width
    return true;
  }
  // Without the rich-edit library the pane still shows plain text.
  return ToolkitAccess::CreateControl(*this, ControlKind::RichText, number, x, y, w, h, "EDIT", style,
                                      WS_EX_CLIENTEDGE, std::string()) != nullptr;
}

bool Win32WindowServices::AddListBox(int number, int x, int y, int w, int h) {
  // LBS_NOTIFY makes the box report selection changes; LBS_NOINTEGRALHEIGHT keeps the given height
  // instead of rounding it to whole rows.
  return ToolkitAccess::CreateControl(*this, ControlKind::ListBox, number, x, y, w, h, "LISTBOX",
                                      LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                                      WS_EX_CLIENTEDGE, std::string()) != nullptr;
}

bool Win32WindowServices::AddDropDownList(int number, int x, int y, int w, int h) {
  // CBS_DROPDOWNLIST: a list to pick from, with no editable text.
  return ToolkitAccess::CreateControl(*this, ControlKind::DropDownList, number, x, y, w, h, "COMBOBOX",
                                      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, std::string()) != nullptr;
}

bool Win32WindowServices::AddTreeList(int number, int x, int y, int w, int h) {
  // Lines, expand buttons and lines at the root; the selection stays shown when the tree loses
  // focus.
  return ToolkitAccess::CreateControl(*this, ControlKind::TreeList, number, x, y, w, h, WC_TREEVIEWA,
                                      TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                                          WS_TABSTOP,
                                      WS_EX_CLIENTEDGE, std::string()) != nullptr;
}

bool Win32WindowServices::AddProgressBar(int number, int x, int y, int w, int h, int64_t minimum, int64_t maximum) {
  ControlRecord* c = ToolkitAccess::CreateControl(*this, ControlKind::ProgressBar, number, x, y, w, h,
                                                  PROGRESS_CLASSA, 0, 0, std::string());
  if (c == nullptr) return false;
  // The caller's range is kept in the record; the control itself runs over 0..kProgressSteps and
  // ProgressStep maps between them.
  c->progressMinimum = minimum;
  c->progressMaximum = maximum;
  c->progressValue = minimum;
  SendMessageA(c->hwnd.Get(), PBM_SETRANGE32, 0, kProgressSteps);
  // The bar starts at step 0, matching a value equal to the minimum.
  SendMessageA(c->hwnd.Get(), PBM_SETPOS, 0, 0);
  return true;
}

bool Win32WindowServices::AddImageBox(int number, int x, int y, int w, int h, int image) {
  // SS_OWNERDRAW makes the static ask its parent to draw it, which reaches OnDrawImageBox.
  ControlRecord* c = ToolkitAccess::CreateControl(*this, ControlKind::ImageBox, number, x, y, w, h, "STATIC",
                                                  SS_OWNERDRAW, 0, std::string());
  if (c == nullptr) return false;
  // Stored as given, unlike SetControlState, which turns out-of-range numbers into 0.
  c->image = image;
  return true;
}

bool Win32WindowServices::AddLinkLabel(int number, int x, int y, int w, int h, const std::string& text,
                                       Colour hoverColour) {
  // SS_NOTIFY lets the static receive mouse input and report clicks; without it LinkLabelProc
  // would see no mouse messages.
  ControlRecord* c = ToolkitAccess::CreateControl(*this, ControlKind::LinkLabel, number, x, y, w, h, "STATIC",
                                                  SS_NOTIFY | SS_NOPREFIX | SS_LEFT, 0, text);
  if (c == nullptr) return false;
  c->hoverColour = hoverColour;
  // Subclass id 1, which LinkLabelProc removes through the id it receives; the record travels as
  // the subclass data.
  SetWindowSubclass(c->hwnd.Get(), &ToolkitAccess::LinkLabelProc, 1, reinterpret_cast<DWORD_PTR>(c));
  return true;
}

bool Win32WindowServices::AddGroupFrame(int number, int x, int y, int w, int h, const std::string& caption, int flags) {
  // A flat frame is an etched static box without a caption, so the caption is dropped.
  if (flags & kFrameFlat) {
    return ToolkitAccess::CreateControl(*this, ControlKind::GroupFrame, number, x, y, w, h, "STATIC",
                                        SS_ETCHEDFRAME, 0, std::string()) != nullptr;
  }
  // Otherwise a group box that shows the caption.
  return ToolkitAccess::CreateControl(*this, ControlKind::GroupFrame, number, x, y, w, h, "BUTTON", BS_GROUPBOX,
                                      0, caption) != nullptr;
}

}  // namespace qv
