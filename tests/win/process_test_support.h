#pragma once
// Helpers for the process, companion-program and script tests under Wine: the
// test programs the build makes, a scratch folder per test, and an answerer
// that finds a message box of this process and presses one of its buttons.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/unique_handle_win.h"

namespace qv::test {

inline std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

inline std::string WithoutBackslash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// The folder that holds the test programs (build/<dir>/testprograms\). The
// test run names the build folder as a host path, which Wine shows on Z:.
inline std::string TestProgramFolder() {
  if (const char* build = std::getenv("QV_BUILD_DIR")) {
    std::string path = std::string("Z:") + build;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return WithBackslash(path) + "testprograms\\";
  }
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder(self);
  folder.erase(folder.find_last_of('\\') + 1);
  return folder + "..\\testprograms\\";
}

inline std::string TestProgram(const char* name) {
  return TestProgramFolder() + name + ".exe";
}

inline std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

inline bool WriteAll(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

inline bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Polls `done` every 20 ms for up to `limitMs`; true as soon as it holds.
template <typename Condition>
bool WaitFor(Condition done, DWORD limitMs = 10000) {
  const ULONGLONG end = GetTickCount64() + limitMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

// A fresh folder under the temporary folder, with its files removed again at
// the end of the test (subfolders one level deep too).
class ScratchFolder {
 public:
  ScratchFolder() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    static unsigned counter = 0;
    path_ = WithBackslash(temp) + "qv proc " + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { RemoveTree(path_, 2); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  static void RemoveTree(const std::string& folder, int depth) {
    WIN32_FIND_DATAA found;
    UniqueFindHandle find(FindFirstFileA((folder + "*").c_str(), &found));
    if (find) {
      do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          if (depth > 0) RemoveTree(folder + name + "\\", depth - 1);
        } else {
          DeleteFileA((folder + name).c_str());
        }
      } while (FindNextFileA(find.Get(), &found));
    }
    find.Reset();
    RemoveDirectoryA(folder.c_str());
  }
  std::string path_;
};

// Copies a test program into `folder` under `name`.
inline std::string PlaceProgram(const char* program, const std::string& folder,
                                const std::string& name) {
  const std::string target = folder + name;
  EXPECT_TRUE(CopyFileA(TestProgram(program).c_str(), target.c_str(), FALSE))
      << TestProgram(program) << " -> " << target;
  return target;
}

// What the answerer saw of the message box it answered.
struct SeenMessageBox {
  bool found = false;
  std::string title;
  std::string text;
  int defaultButton = 0;  // the button drawn as the default one
};

// Watches, on a thread of its own, for a message box of this process and
// answers it: with a button (IDOK, IDCANCEL, ...) or, with kPressEnter, with
// the Enter key, which presses the default button.
class MessageBoxAnswerer {
 public:
  static constexpr int kPressEnter = -1;

  explicit MessageBoxAnswerer(int answer) : answer_(answer) {
    thread_.Reset(CreateThread(nullptr, 0, &MessageBoxAnswerer::Run, this, 0, nullptr));
  }
  ~MessageBoxAnswerer() { Finish(); }
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  // Waits for the thread (it gives up 15 s after its start) and returns what it saw.
  const SeenMessageBox& Finish() {
    if (thread_) {
      WaitForSingleObject(thread_.Get(), INFINITE);
      thread_.Reset();
    }
    return seen_;
  }

 private:
  struct Search {
    DWORD process;
    HWND found;
  };

  static BOOL CALLBACK Visit(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == search->process && std::string(className) == "#32770" &&
        IsWindowVisible(window)) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }

  static DWORD WINAPI Run(void* self) {
    static_cast<MessageBoxAnswerer*>(self)->Answer();
    return 0;
  }

  void Answer() {
    Search search{GetCurrentProcessId(), nullptr};
    const bool appeared = WaitFor(
        [&] {
          search.found = nullptr;
          EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
          return search.found != nullptr;
        },
        15000);
    if (!appeared) return;
    HWND box = search.found;
    char buffer[1024] = {};
    GetWindowTextA(box, buffer, sizeof buffer);
    seen_.title = buffer;
    buffer[0] = '\0';
    GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);  // the message box's text
    seen_.text = buffer;
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
      HWND button = GetDlgItem(box, id);
      if (button && (GetWindowLongA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
        seen_.defaultButton = id;
      }
    }
    seen_.found = true;
    if (answer_ == kPressEnter) {
      HWND focus = nullptr;
      GUITHREADINFO gui = {};
      gui.cbSize = sizeof gui;
      if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui)) focus = gui.hwndFocus;
      PostMessageA(focus ? focus : box, WM_KEYDOWN, VK_RETURN, 0);
      PostMessageA(focus ? focus : box, WM_KEYUP, VK_RETURN, 0);
    } else {
      PostMessageA(GetDlgItem(box, answer_), BM_CLICK, 0, 0);
    }
  }

  int answer_;
  SeenMessageBox seen_;
  UniqueKernelHandle thread_;
};

}  // namespace qv::test
