#include "platform/run_log.h"

#include <cstdio>

namespace qv {

namespace {

// Windows-1252's 0x80..0x9F as Unicode; 0 where the code page has no character.
constexpr uint16_t kHighControlBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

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

std::string Windows1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    uint32_t code = byte;
    if (byte >= 0x80 && byte < 0xA0) code = kHighControlBlock[byte - 0x80] != 0 ? kHighControlBlock[byte - 0x80] : 0xFFFD;
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace qv
