#pragma once
// Inside the window services: the records of windows, controls, fonts and
// images, and the functions of the *_win.cpp files that work on them.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/unique_handle_win.h"
#include "ui/window_services_win.h"

namespace qv {

enum class ControlKind : unsigned char {
  Panel,
  Label,
  Button,
  CheckBox,
  Option,
  TextField,
  RichText,
  ListBox,
  DropDownList,
  TreeList,
  ProgressBar,
  ImageBox,
  LinkLabel,
  GroupFrame,
};

struct TreeItem {
  HTREEITEM handle = nullptr;
  int depth = 0;
  std::string text;
};

struct Win32WindowServices::WindowRecord {
  int number = 0;
  int owner = 0;  // window number, 0 for none
  UniqueWindow hwnd;
};

struct Win32WindowServices::ControlRecord {
  int number = 0;
  int window = 0;  // the numbered window that holds it
  int parent = 0;  // panel number, or minus the window number (ControlSlot)
  ControlKind kind = ControlKind::Label;
  int font = 0;    // font number, 0 for the default font
  bool hasBackground = false;
  Colour background = 0;
  UniqueBrush backgroundBrush;
  Colour hoverColour = 0;  // link labels
  bool hovered = false;
  int64_t progressMinimum = 0, progressMaximum = 100, progressValue = 0;
  int image = 0;                // image boxes
  std::vector<TreeItem> items;  // tree lists, in display order
  // Last member: destroyed first, while the rest of the record is intact.
  UniqueWindow hwnd;
};

struct Win32WindowServices::FontRecord {
  int number = 0;
  UniqueFont font;
};

struct Win32WindowServices::ImageRecord {
  int number = 0;
  UniqueBitmap bitmap;  // one of the two is set
  UniqueIcon icon;
  int width = 0, height = 0;
};

extern const char kWindowClassName[];
extern const char kPanelClassName[];

// The window procedures and helpers share the object's private state.
struct ToolkitAccess {
  using S = Win32WindowServices;

  static S::WindowRecord* Window(const S& s, int number);
  static S::WindowRecord* WindowByHandle(const S& s, HWND hwnd);
  static S::ControlRecord* Control(const S& s, int number);
  static S::ControlRecord* ControlByHandle(const S& s, HWND hwnd);
  static S::FontRecord* Font(const S& s, int number);
  static S::ImageRecord* Image(const S& s, int number);

  // window_services_win.cpp
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static int RegisterClasses(S& s);

  // window_services_events_win.cpp: messages that become events
  static void OnCommand(S& s, WPARAM wParam, LPARAM lParam);
  static void OnNotify(S& s, const NMHDR* header);
  static void QueueEvent(S& s, int code, int window, int control, int kind);
  static void Dispatch(S& s, MSG& msg);

  // controls_win.cpp
  static S::ControlRecord* CreateControl(S& s, ControlKind kind, int number, int x, int y, int w, int h,
                                         const char* className, DWORD style, DWORD exStyle,
                                         const std::string& text);
  static void DestroyControl(S& s, int number);
  static void DestroyWindowControls(S& s, int window);
  static std::vector<int> GroupOf(const S& s, int option);

  // controls_paint_win.cpp
  // The background a static-drawn control is painted on: its own colour, or
  // that of the nearest coloured panel around it. false for the default.
  static bool BackgroundOf(const S& s, const S::ControlRecord& control, Colour* colour, HBRUSH* brush);
  static bool OnControlColour(S& s, HDC dc, HWND control, LRESULT* result);
  static bool OnDrawImageBox(S& s, const DRAWITEMSTRUCT& item);
  static void ErasePanel(S& s, HWND panel, HDC dc);
  static LRESULT CALLBACK LinkLabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR data);
  static void RepaintImageBoxes(S& s, int image);

  // controls_items_win.cpp
  static void RebuildTree(S::ControlRecord& tree);
  static int TreePosition(const S::ControlRecord& tree, HTREEITEM item);
};

}  // namespace qv
