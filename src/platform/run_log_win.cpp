// The log file on Windows: shared for reading and writing, so that an
// administrator can watch it while the run goes on and the uninstaller's
// working copy can add its lines to the file that its starter opened.
#include <windows.h>

#include "platform/run_log.h"
#include "platform/unique_handle_win.h"

namespace qv {

namespace {

struct OpenLog {
  UniqueFileHandle file;
  std::string path;
};

// The process's one log (see run_log.h for why it is process-wide).
OpenLog& TheLog() {
  static OpenLog log;
  return log;
}

std::string AnsiToUtf8(const std::string& text) {
  if (text.empty()) return text;
  const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide <= 0) return text;
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &utf16[0], wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}

LogTime Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  LogTime time;
  time.year = now.wYear;
  time.month = now.wMonth;
  time.day = now.wDay;
  time.hour = now.wHour;
  time.minute = now.wMinute;
  time.second = now.wSecond;
  time.millisecond = now.wMilliseconds;
  return time;
}

}  // namespace

bool OpenRunLog(const std::string& path, LogOpen mode) {
  CloseRunLog();
  if (path.empty()) return false;
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (mode == LogOpen::kReplace) {
    UniqueFileHandle emptied(
        CreateFileA(path.c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!emptied) return false;
  }
  // Every write goes to the end of the file, also after the lines that a
  // second process of the run (the uninstaller's working copy) added meanwhile.
  UniqueFileHandle file(
      CreateFileA(path.c_str(), FILE_APPEND_DATA, kShare, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  TheLog().file = std::move(file);
  TheLog().path = path;
  return true;
}

void CloseRunLog() {
  OpenLog& log = TheLog();
  log.file = UniqueFileHandle();
  log.path.clear();
}

bool RunLogIsOpen() { return static_cast<bool>(TheLog().file); }

std::string RunLogPath() { return TheLog().path; }

void LogStep(const std::string& text) {
  OpenLog& log = TheLog();
  if (!log.file) return;
  const std::string line = FormatLogLine(Now(), AnsiToUtf8(text));
  DWORD written = 0;
  // Written through at once: a run that is killed keeps every line so far.
  (void)WriteFile(log.file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace qv
