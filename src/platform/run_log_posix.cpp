// The log on the host, for the portable code's tests: the same lines, the
// text written as it is.
#include <fcntl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "platform/run_log.h"

namespace qv {

namespace {

// The process's one log: fd is -1 while no log is open, and path is then empty.
struct OpenLog {
  int fd = -1;
  std::string path;
};

OpenLog& TheLog() {
  static OpenLog log;
  return log;
}

// tm_year counts from 1900 and tm_mon from 0, hence the additions; the milliseconds come from the
// microseconds, so tv_usec 123456 gives 123.
LogTime Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  LogTime time;
  time.year = static_cast<uint16_t>(local.tm_year + 1900);
  time.month = static_cast<uint16_t>(local.tm_mon + 1);
  time.day = static_cast<uint16_t>(local.tm_mday);
  time.hour = static_cast<uint16_t>(local.tm_hour);
  time.minute = static_cast<uint16_t>(local.tm_min);
  time.second = static_cast<uint16_t>(local.tm_sec);
  time.millisecond = static_cast<uint16_t>(now.tv_usec / 1000);
  return time;
}

}  // namespace

bool OpenRunLog(const std::string& path, LogOpen mode) {
  // Any log that was open is closed first, so a failed open leaves no log open.
  CloseRunLog();
  if (path.empty()) return false;
  // kAppend writes each line at the end of the file, even after lines another process added;
  // kReplace empties the file. A new file gets mode 0644.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == LogOpen::kAppend ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return false;
  TheLog().fd = fd;
  TheLog().path = path;
  return true;
}

void CloseRunLog() {
  OpenLog& log = TheLog();
  if (log.fd >= 0) ::close(log.fd);
  log.fd = -1;
  log.path.clear();
}

bool RunLogIsOpen() { return TheLog().fd >= 0; }

std::string RunLogPath() { return TheLog().path; }

void LogStep(const std::string& text) {
  OpenLog& log = TheLog();
  if (log.fd < 0) return;
  // On the host the text goes into the line unconverted; a failed write is ignored.
  const std::string line = FormatLogLine(Now(), text);
  (void)!::write(log.fd, line.data(), line.size());
}

}  // namespace qv
