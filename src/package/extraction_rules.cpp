/*
 * Checks entry names against Windows naming and path-length rules, reads the keep list, derives
 * the split package path, and converts between UTF-8 and Windows-1252. IsSafeEntryName splits a
 * name at separators and passes each part to EntryNamePartProblem, which asks IsWindowsDeviceName.
 * KeepListProtects combines EntryExtension with CountKeepItems and KeepItem. Both code-page
 * conversions share the table of bytes 80..9F.
 */
#include "package/extraction_rules.h"

#include <cstdint>
#include <cstring>

namespace qv {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Windows-1252 bytes 80..9F; 0 where the code page defines no character.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

bool CodePointToWindows1252(uint32_t cp, char* out) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    *out = static_cast<char>(cp);
    return true;
  }
  // Zero entries are skipped so that an undefined byte never matches. The code points 80..9F
  // themselves fall in neither the direct range nor the table, so they have no byte.
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == cp) {
      *out = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Three bytes at most are enough, since every code point passed in comes from one byte or the
// table and lies below 0x10000; 0x20AC gives E2 82 AC.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || IsSeparator(name[0])) return false;
  size_t start = 0;
  while (start < name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string part = name.substr(start, end - start);
    if (part.find_first_not_of(". ") == std::string::npos) return false;  // also the empty part: "a\\b"
    if (!EntryNamePartProblem(part).empty()) return false;
    start = end + 1;  // past the separator; a trailing one ends the loop
  }
  return true;
}

std::string EntryNamePartProblem(const std::string& part) {
  if (part.empty()) return "an empty name";
  for (char c : part) {
    if (static_cast<unsigned char>(c) < 0x20) return "the name holds a control character";
    if (std::strchr("<>:\"/\\|?*", c) != nullptr) {
      return std::string("the name holds \"") + c + "\", which Windows file names cannot";
    }
  }
  if (part.back() == '.' || part.back() == ' ') return "Windows drops a trailing dot or blank from a name";
  if (IsWindowsDeviceName(part)) return "the name is a Windows device name";
  return std::string();
}

bool IsWindowsDeviceName(const std::string& part) {
  // The device is the part before the first dot, less trailing blanks.
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (stem == device) return true;
  }
  // Exactly one character must follow COM or LPT, so "COM10" and a bare "COM" are not devices
  // here.
  if (stem.size() != 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
  // Windows-1252 superscripts: 0xB9 is "1", 0xB2 "2", 0xB3 "3".
  const unsigned char number = static_cast<unsigned char>(stem[3]);
  // The byte is compared as unsigned, since the superscripts lie above 0x7F.
  return (number >= '0' && number <= '9') || number == 0xB9 || number == 0xB2 || number == 0xB3;
}

bool FitsWindowsPathLimits(const std::string& path) {
  constexpr size_t kMaxPath = 260;             // with the terminating zero
  constexpr size_t kMaxFolderPath = kMaxPath - 12;
  size_t end = path.size();
  const bool folder = end > 0 && IsSeparator(path[end - 1]);
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  if (folder) return end < kMaxFolderPath;
  if (end >= kMaxPath) return false;
  // The folder that holds the file (every folder before it is shorter).
  size_t parent = end;
  while (parent > 0 && !IsSeparator(path[parent - 1])) --parent;
  while (parent > 0 && IsSeparator(path[parent - 1])) --parent;
  return parent < kMaxFolderPath;
}

std::string EntryExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return std::string();
  const size_t separator = name.find_last_of("\\/");
  // A dot inside a folder name, as in "a.b\c", gives no extension.
  if (separator != std::string::npos && separator > dot) return std::string();
  return name.substr(dot + 1);
}

int CountKeepItems(const std::string& keepList) {
  int count = 0;
  for (char c : keepList) count += c == '|';
  // "ini|dat|" counts 2, "ini" counts 1, and "ini|dat" also counts 1, so only "ini" is checked
  // there.
  if (count == 0 && !keepList.empty()) count = 1;
  return count;
}

std::string KeepItem(const std::string& keepList, int index) {
  size_t start = 0;
  // Each step moves past one more bar; an index beyond the bars gives an empty item, and an index
  // of 1 or less gives the first field.
  for (int i = 1; i < index; ++i) {
    const size_t bar = keepList.find('|', start);
    if (bar == std::string::npos) return std::string();
    start = bar + 1;
  }
  const size_t bar = keepList.find('|', start);
  return keepList.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
}

bool KeepListProtects(const std::string& keepList, const std::string& name) {
  const int count = CountKeepItems(keepList);
  // An empty list protects nothing; a list of "|" has one empty item, which matches a name without
  // an extension.
  if (count == 0) return false;
  const std::string extension = EntryExtension(name);
  for (int i = 1; i <= count; ++i) {
    if (KeepItem(keepList, i) == extension) return true;
  }
  return false;
}

std::string SplitPackagePath(const std::string& installerFile) {
  std::string path = installerFile;
  // The search goes on after the replaced text, which has the same length, so "a.exe.exe" becomes
  // "a.pkj.pkj".
  for (size_t at = path.find(".exe"); at != std::string::npos; at = path.find(".exe", at + 4)) {
    path.replace(at, 4, ".pkj");
  }
  return path;
}

bool Utf8ToWindows1252(const std::string& utf8, std::string* out) {
  std::string result;
  result.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    size_t length;
    if (lead < 0x80) {
      cp = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      length = 4;
    } else {
      return false;
    }
    if (utf8.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const uint8_t next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = cp << 6 | (next & 0x3F);
    }
    // Overlong forms are not valid UTF-8.
    static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, but a two-byte form must be at least 0x80, so it fails.
    if (cp < kSmallest[length]) return false;
    char byte;
    if (!CodePointToWindows1252(cp, &byte)) return false;
    result += byte;
    i += length;
  }
  *out = std::move(result);
  return true;
}

std::string Windows1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const uint8_t byte = static_cast<uint8_t>(c);
    uint32_t cp = byte;
    // 0x80 becomes U+20AC, while 0x81, undefined in the table, stays U+0081.
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) cp = kHighControls[byte - 0x80];
    AppendUtf8(cp, &out);
  }
  return out;
}

}  // namespace qv
