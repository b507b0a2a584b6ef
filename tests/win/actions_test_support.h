#pragma once
// Helpers for the Wine tests of links, user tasks, the copy-file dialog and
// the login window: reading a link back through the shell, and a robot that
// drives this process's windows from a thread of its own (by control number,
// since a control's Win32 identifier is its number) while the test's thread
// waits in a window loop.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/unique_handle_win.h"
#include "process_test_support.h"

namespace qv::test {

struct LinkInfo {
  bool loaded = false;
  std::string target, arguments, workingFolder, description, iconFile;
  int iconIndex = -99;
  int showCommand = -1;
  WORD hotkey = 0xFFFF;
};

// A link file as the shell's link object reads it.
inline LinkInfo ReadLink(const std::string& linkFile) {
  LinkInfo info;
  const HRESULT init = CoInitialize(nullptr);
  {
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.PutVoid()))) {
      wchar_t wide[MAX_PATH] = {};
      MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, wide, MAX_PATH);
      if (SUCCEEDED(file->Load(wide, STGM_READ))) {
        info.loaded = true;
        char text[1024] = {};
        link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
        info.target = text;
        text[0] = 0;
        link->GetArguments(text, sizeof text);
        info.arguments = text;
        text[0] = 0;
        link->GetWorkingDirectory(text, sizeof text);
        info.workingFolder = text;
        text[0] = 0;
        link->GetDescription(text, sizeof text);
        info.description = text;
        text[0] = 0;
        link->GetIconLocation(text, sizeof text, &info.iconIndex);
        info.iconFile = text;
        link->GetShowCmd(&info.showCommand);
        link->GetHotkey(&info.hotkey);
      }
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return info;
}

struct WindowSearch {
  int controlId;
  HWND found;
};

inline BOOL CALLBACK VisitTopWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  if (search->controlId == 0) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770") return TRUE;  // message boxes only
  } else if (GetDlgItem(window, search->controlId) == nullptr) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// A visible top-level window of this process that holds control `id`; with
// id 0, a visible message box. Waits up to `limitMs`.
inline HWND WaitForWindow(int id, DWORD limitMs = 20000) {
  WindowSearch search{id, nullptr};
  WaitFor(
      [&] {
        search.found = nullptr;
        EnumWindows(&VisitTopWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      limitMs);
  return search.found;
}

inline std::string WindowText(HWND window) {
  char text[1024] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  return text;
}

inline std::string ControlText(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  return control ? WindowText(control) : "<no control " + std::to_string(id) + ">";
}

inline void SetControlTextOf(HWND window, int id, const std::string& text) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(GetDlgItem(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, 5000, &ignored);
}

// What a click on a button tells its window.
inline void ClickControl(HWND window, int id) {
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// Text of a message box, and the answer pressed.
struct SeenBox {
  std::string title, text;
};
inline SeenBox AnswerMessageBox(int button, DWORD limitMs = 20000) {
  SeenBox seen;
  HWND box = WaitForWindow(0, limitMs);
  if (!box) return seen;
  seen.title = WindowText(box);
  seen.text = ControlText(box, 0xFFFF);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
  return seen;
}

// Runs a script on its own thread; joined when the robot goes.
class WindowRobot {
 public:
  explicit WindowRobot(std::function<void()> script) : thread_(std::move(script)) {}
  ~WindowRobot() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

inline std::string RegistryText(HKEY root, const std::string& key, const std::string& value) {
  char data[1024] = {};
  DWORD size = sizeof data;
  if (RegGetValueA(root, key.c_str(), value.empty() ? nullptr : value.c_str(), RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return "<missing>";
  }
  return data;
}

inline bool RegistryKeyExists(HKEY root, const std::string& key) {
  UniqueRegKey opened;
  return RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, opened.Put()) == ERROR_SUCCESS;
}

}  // namespace qv::test
