#pragma once
// The window toolkit the installer's windows are built with: numbered windows
// and numbered controls, fonts and images kept by number, and one event queue.
//
// Windows are numbered 1 wizard, 2 start-menu browser, 3 language chooser,
// 4 copy-file dialog, 5 administrator login. Control numbers are unique across
// all windows, and the Win32 control identifier of a control is its number, so
// an event, a tool or a test names a control by its number alone.
//
// This interface holds no Win32 types, so that the logic of a window's loop
// (the language chooser, the page flow, the browser) can run against a
// scripted stand-in in a portable test. The real toolkit is
// Win32WindowServices (window_services_win.h); the driver owns the one object
// and passes it to the code that builds and drives windows.
//
// Conventions: operations that can fail return true for success and false
// for failure; texts are single-byte (ANSI); coordinates and
// sizes are pixels at 96 DPI (the toolkit scales them to the system DPI);
// positions are relative to the parent (window or panel).
#include <cstdint>
#include <string>

#include "base/message_box.h"
#include "setup/message_port.h"

namespace qv {

// Event codes returned by WaitEvent and PollEvent.
constexpr int kEventNone = 0;             // PollEvent: nothing queued
constexpr int kEventControl = 13100;      // a control was used
constexpr int kEventCloseRequest = 16;    // close box or Alt+F4 on a window
// EventKind of a control event.
constexpr int kKindClicked = 0;           // buttons, boxes, options, links, list/tree selection
constexpr int kKindFocusGained = 14000;   // a text field gained the focus
constexpr int kKindFocusLost = 14001;     // a text field lost the focus

// OpenNumberedWindow style flags (combine with |).
constexpr int kWindowTitleBar = 0x01;       // caption without a system menu or close box
constexpr int kWindowCloseBox = 0x02;       // caption with the system menu and close box
constexpr int kWindowCentreScreen = 0x04;   // x, y ignored
constexpr int kWindowCentreOwner = 0x08;    // on the owner window, else on the active
                                            // window of the thread, else on the screen
constexpr int kWindowHidden = 0x10;         // created hidden; ShowNumberedWindow shows it

// Control flags.
constexpr int kPanelSunken = 0x01;     // AddPanel: sunken edge (default: no edge)
constexpr int kLabelCentre = 0x01;     // AddLabel
constexpr int kLabelRight = 0x02;      // AddLabel
constexpr int kTextMasked = 0x01;      // AddTextField: password field
constexpr int kFrameFlat = 0x01;       // AddGroupFrame: thin edge without caption

// A colour as Windows writes it: 0x00BBGGRR.
using Colour = uint32_t;
constexpr Colour kColourWhite = 0xFFFFFF;
constexpr Colour kColourBlack = 0x000000;

class WindowServices : public MessagePort {
 public:
  virtual ~WindowServices() = default;

  // --- Windows ---------------------------------------------------------
  // Opens window `number` (closing an open window of that number first) with
  // the given client size and title; `owner` is a window number or 0. The new
  // window receives the controls created afterwards. True on success.
  virtual bool OpenNumberedWindow(int number, int x, int y, int clientWidth, int clientHeight, const std::string& title,
                                  int flags, int owner) = 0;
  // `hidden` hides; otherwise shows (and activates).
  virtual void ShowNumberedWindow(int number, bool hidden) = 0;
  // Destroys the window with all its controls; unknown numbers are ignored.
  virtual void CloseNumberedWindow(int number) = 0;
  virtual bool IsNumberedWindow(int number) const = 0;
  virtual void SetWindowTitle(int number, const std::string& title) = 0;
  // `enabled` or not (a disabled window takes no input).
  virtual void EnableNumberedWindow(int number, bool enabled) = 0;
  // Later controls go into this open window (OpenNumberedWindow selects the
  // new window already). True on success.
  virtual bool UseWindowForControls(int number) = 0;

  // --- Controls: creation ------------------------------------------------
  // Each creates control `number` in the current window or panel (replacing a
  // control of that number) and returns true, or false on failure.
  // A panel: later controls go into it until EndPanel. Panels nest.
  virtual bool AddPanel(int number, int x, int y, int w, int h, int flags) = 0;
  virtual void EndPanel() = 0;
  virtual bool AddLabel(int number, int x, int y, int w, int h, const std::string& text, int flags) = 0;
  virtual bool AddButton(int number, int x, int y, int w, int h, const std::string& text) = 0;
  virtual bool AddCheckBox(int number, int x, int y, int w, int h, const std::string& text) = 0;
  // Options created one after another in one parent form an exclusive group;
  // any other control created in that parent ends the group.
  virtual bool AddOption(int number, int x, int y, int w, int h, const std::string& text) = 0;
  virtual bool AddTextField(int number, int x, int y, int w, int h, const std::string& text, int flags) = 0;
  // Read-only, multi-line, both scroll bars, lines wrapped at the pane's width.
  virtual bool AddRichTextPane(int number, int x, int y, int w, int h) = 0;
  virtual bool AddListBox(int number, int x, int y, int w, int h) = 0;
  // Not editable; h is the height of the open drop-down part.
  virtual bool AddDropDownList(int number, int x, int y, int w, int h) = 0;
  virtual bool AddTreeList(int number, int x, int y, int w, int h) = 0;
  virtual bool AddProgressBar(int number, int x, int y, int w, int h, int64_t minimum, int64_t maximum) = 0;
  // `image` is an image number (0: empty box).
  virtual bool AddImageBox(int number, int x, int y, int w, int h, int image) = 0;
  // Text drawn without underline in black, and in `hoverColour` while the
  // mouse is over it; hand pointer; a click is a control event.
  virtual bool AddLinkLabel(int number, int x, int y, int w, int h, const std::string& text, Colour hoverColour) = 0;
  virtual bool AddGroupFrame(int number, int x, int y, int w, int h, const std::string& caption, int flags) = 0;

  // --- Controls: content and state -----------------------------------------
  virtual void SetControlText(int number, const std::string& text) = 0;
  virtual std::string GetControlText(int number) const = 0;
  // Check box and option: 1 or 0 (setting an option clears its group).
  // List box, drop-down list, tree list: selected position, -1 for none.
  // Progress bar: value. Image box: the image number shown (0 for none).
  virtual void SetControlState(int number, int64_t state) = 0;
  virtual int64_t GetControlState(int number) const = 0;
  virtual void HideControl(int number, bool hidden) = 0;
  virtual void DisableControl(int number, bool disabled) = 0;
  virtual bool IsControlHidden(int number) const = 0;  // its own flag, not its parents'
  virtual bool IsControlDisabled(int number) const = 0;
  virtual void FocusControl(int number) = 0;
  virtual bool IsControl(int number) const = 0;
  // The number of the window that holds the control, 0 for none.
  virtual int ControlWindow(int number) const = 0;

  // --- Items of list boxes, drop-down lists and tree lists ----------------
  // position -1 appends. For a tree, `depth` is the item's level (0 at the
  // top); an item can be at most one level below the item before it.
  virtual int AddControlItem(int number, int position, const std::string& text, int depth = 0) = 0;
  virtual void SetControlItemText(int number, int position, const std::string& text) = 0;
  virtual std::string ControlItemText(int number, int position) const = 0;
  virtual int ControlItemDepth(int number, int position) const = 0;  // -1 for no such item
  virtual int CountControlItems(int number) const = 0;
  virtual void ClearControlItems(int number) = 0;
  virtual void SetProgressMaximum(int number, int64_t maximum) = 0;

  // --- Fonts and colours ------------------------------------------------
  // Font `number` (replacing one of that number). True on success.
  virtual bool LoadFont(int number, const std::string& face, int points, bool bold) = 0;
  virtual void SetControlFont(int control, int font) = 0;
  // Background colour of a label, panel, check box, option or link label; the
  // controls in a coloured panel take its colour unless they have their own.
  virtual void SetControlColour(int control, Colour background) = 0;

  // --- Images -------------------------------------------------------------
  // Loads a .bmp or .ico file as image `number`. An image of that number is
  // released first (and taken out of the image boxes that show it), so a
  // failed load leaves the number empty. True on success.
  virtual bool LoadImageFile(int number, const std::string& path) = 0;
  virtual bool IsImage(int number) const = 0;
  virtual void FreeImage(int number) = 0;

  // --- Requesters -----------------------------------------------------------
  // ShowMessage comes from MessagePort.
  // The shell's folder chooser; the chosen folder ending in "\", or the empty
  // text when cancelled.
  virtual std::string ChooseFolder(const std::string& title, const std::string& initialFolder) = 0;

  // --- Events ----------------------------------------------------------------
  // Blocks until an event is queued and returns its code. Returns kEventNone
  // only when no numbered window exists (nothing could ever come) or the
  // message queue fails.
  virtual int WaitEvent() = 0;
  // Handles the pending window messages (so windows repaint) and returns the
  // next event's code, or kEventNone when none is queued.
  virtual int PollEvent() = 0;
  // The last event returned by WaitEvent or PollEvent.
  virtual int EventWindow() const = 0;
  virtual int EventControl() const = 0;
  virtual int EventKind() const = 0;
};

}  // namespace qv
