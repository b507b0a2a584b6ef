#pragma once
// The window services on the raw Win32 API. One object owns every numbered
// window, font and image of the run; the driver creates it at start-up and
// passes it on. Window procedures find it through GWLP_USERDATA.
//
// Everything is ANSI (the *A functions). Coordinates given in 96-DPI pixels
// are scaled by the system DPI / 96, since the program declares itself
// system-DPI aware.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/unique_handle_win.h"
#include "ui/window_services.h"
#include "ui/window_services_events.h"

namespace qv {

// Every numbered window carries its number in this window property, so that
// tools and tests can find window 3 without knowing its title.
extern const char kWindowNumberProperty[];

// Sees every message of every numbered window and panel before the toolkit.
// Returns true and sets *result when it handled the message; false leaves the
// message to the toolkit as usual.
using WindowCallback = bool (*)(void* context, HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam, LRESULT* result);

class Win32WindowServices final : public WindowServices {
 public:
  // `dpi` 0 takes the system DPI; tests may force another value.
  explicit Win32WindowServices(HINSTANCE instance, int dpi = 0);
  ~Win32WindowServices() override;  // Shutdown()
  Win32WindowServices(const Win32WindowServices&) = delete;
  Win32WindowServices& operator=(const Win32WindowServices&) = delete;

  // True when the window classes are registered and the toolkit can be used.
  bool IsReady() const { return ready_; }
  // An unattended run: no window of any kind. Numbered windows are refused,
  // the folder chooser gives nothing, and every message box is answered by
  // UnattendedAnswer (base/message_box.h) without being shown; the run's log
  // gets the box and the answer.
  void SetWindowless(bool windowless) { windowless_ = windowless; }
  bool IsWindowless() const { return windowless_; }
  // Releases in the order of the orderly exit: all images, all windows, all
  // fonts. The object can be used again afterwards.
  void Shutdown();

  // --- Win32 access ---------------------------------------------------------
  HWND WindowHandle(int number) const;
  HWND ControlHandle(int number) const;
  // HBITMAP or HICON; nullptr when the number is empty.
  HANDLE ImageHandle(int number) const;
  int ImageIsIcon(int number) const;
  HFONT FontHandle(int number) const;  // nullptr when the number is empty
  HFONT DefaultFont() const { return defaultFont_.Get(); }
  // Makes `icon` image `number` (releasing an image of that number first).
  int SetImageFromIcon(int number, UniqueIcon icon);
  // Image `number` from an icon resource of `module`, at the scaled 32 x 32.
  int LoadIconResource(int number, HINSTANCE module, int resourceId);
  void SetWindowCallback(WindowCallback callback, void* context);
  int Dpi() const { return dpi_; }
  int Scale(int pixels) const;  // 96-DPI pixels to device pixels
  // The number of the numbered window `hwnd`, or of the one holding control
  // `hwnd`; 0 for windows of others.
  int WindowNumberOf(HWND hwnd) const;

  // --- WindowServices -------------------------------------------------------
  bool OpenNumberedWindow(int number, int x, int y, int clientWidth, int clientHeight, const std::string& title,
                          int flags, int owner) override;
  void ShowNumberedWindow(int number, bool hidden) override;
  void CloseNumberedWindow(int number) override;
  bool IsNumberedWindow(int number) const override;
  void SetWindowTitle(int number, const std::string& title) override;
  void EnableNumberedWindow(int number, bool enabled) override;
  bool UseWindowForControls(int number) override;

  bool AddPanel(int number, int x, int y, int w, int h, int flags) override;
  void EndPanel() override;
  bool AddLabel(int number, int x, int y, int w, int h, const std::string& text, int flags) override;
  bool AddButton(int number, int x, int y, int w, int h, const std::string& text) override;
  bool AddCheckBox(int number, int x, int y, int w, int h, const std::string& text) override;
  bool AddOption(int number, int x, int y, int w, int h, const std::string& text) override;
  bool AddTextField(int number, int x, int y, int w, int h, const std::string& text, int flags) override;
  bool AddRichTextPane(int number, int x, int y, int w, int h) override;
  bool AddListBox(int number, int x, int y, int w, int h) override;
  bool AddDropDownList(int number, int x, int y, int w, int h) override;
  bool AddTreeList(int number, int x, int y, int w, int h) override;
  bool AddProgressBar(int number, int x, int y, int w, int h, int64_t minimum, int64_t maximum) override;
  bool AddImageBox(int number, int x, int y, int w, int h, int image) override;
  bool AddLinkLabel(int number, int x, int y, int w, int h, const std::string& text, Colour hoverColour) override;
  bool AddGroupFrame(int number, int x, int y, int w, int h, const std::string& caption, int flags) override;

  void SetControlText(int number, const std::string& text) override;
  std::string GetControlText(int number) const override;
  void SetControlState(int number, int64_t state) override;
  int64_t GetControlState(int number) const override;
  void HideControl(int number, bool hidden) override;
  void DisableControl(int number, bool disabled) override;
  bool IsControlHidden(int number) const override;
  bool IsControlDisabled(int number) const override;
  void FocusControl(int number) override;
  bool IsControl(int number) const override;
  int ControlWindow(int number) const override;

  int AddControlItem(int number, int position, const std::string& text, int depth = 0) override;
  void SetControlItemText(int number, int position, const std::string& text) override;
  std::string ControlItemText(int number, int position) const override;
  int ControlItemDepth(int number, int position) const override;
  int CountControlItems(int number) const override;
  void ClearControlItems(int number) override;
  void SetProgressMaximum(int number, int64_t maximum) override;

  bool LoadFont(int number, const std::string& face, int points, bool bold) override;
  void SetControlFont(int control, int font) override;
  void SetControlColour(int control, Colour background) override;

  bool LoadImageFile(int number, const std::string& path) override;
  bool IsImage(int number) const override;
  void FreeImage(int number) override;

  int ShowMessage(const std::string& title, const std::string& text, unsigned flags) override;
  std::string ChooseFolder(const std::string& title, const std::string& initialFolder) override;

  int WaitEvent() override;
  int PollEvent() override;
  int EventWindow() const override { return lastEvent_.window; }
  int EventControl() const override { return lastEvent_.control; }
  int EventKind() const override { return lastEvent_.kind; }

  // Internal record types (window_services_records_win.h).
  struct WindowRecord;
  struct ControlRecord;
  struct FontRecord;
  struct ImageRecord;

 private:
  friend struct ToolkitAccess;  // the window procedures and helpers in *_win.cpp

  HINSTANCE instance_;
  bool ready_ = false;
  bool windowless_ = false;
  int dpi_ = 96;
  UniqueFont defaultFont_;
  std::vector<std::unique_ptr<WindowRecord>> windows_;
  std::vector<std::unique_ptr<ControlRecord>> controls_;  // in creation order
  std::vector<std::unique_ptr<FontRecord>> fonts_;
  std::vector<std::unique_ptr<ImageRecord>> images_;
  int currentWindow_ = 0;             // receives new controls
  std::vector<int> panelStack_;       // open panels of the current window
  EventQueue events_;
  Event lastEvent_;
  WindowCallback callback_ = nullptr;
  void* callbackContext_ = nullptr;
  UniqueModule richEditLibrary_;
};

}  // namespace qv
