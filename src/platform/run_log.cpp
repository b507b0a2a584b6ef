#include "platform/run_log.h"

#include <cstdio>

namespace qv {

std::string FormatLogLine(const LogTime& time, const std::string& utf8Text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u  ", time.year % 10000u, time.month % 100u,
                time.day % 100u, time.hour % 100u, time.minute % 100u, time.second % 100u, time.millisecond % 1000u);
  std::string line = stamp;
  line.reserve(line.size() + utf8Text.size() + 2);
  for (size_t i = 0; i < utf8Text.size(); ++i) {
    const char c = utf8Text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < utf8Text.size() && utf8Text[i + 1] == '\n') ++i;
      line += " | ";
    } else if (c == '\0') {
      line += ' ';
    } else {
      line += c;
    }
  }
  line += "\r\n";
  return line;
}

}  // namespace qv
