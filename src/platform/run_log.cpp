#include "platform/run_log.h"

namespace qv {

namespace {

// `value` in `digits` decimal digits with leading zeros (the higher digits
// dropped). By hand: the library's formatted printing would bring its whole
// printf, tens of KB, into the installer for one time stamp.
void AppendDigits(std::string& out, unsigned value, int digits) {
  char text[8];
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(text, static_cast<size_t>(digits));
}

}  // namespace

std::string FormatLogLine(const LogTime& time, const std::string& utf8Text) {
  std::string line;
  line.reserve(26 + utf8Text.size() + 2);
  AppendDigits(line, time.year, 4);
  line += '-';
  AppendDigits(line, time.month, 2);
  line += '-';
  AppendDigits(line, time.day, 2);
  line += ' ';
  AppendDigits(line, time.hour, 2);
  line += ':';
  AppendDigits(line, time.minute, 2);
  line += ':';
  AppendDigits(line, time.second, 2);
  line += '.';
  AppendDigits(line, time.millisecond, 3);
  line += "  ";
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
