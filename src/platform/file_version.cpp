/*
 * Portable helpers for the version text: they split and join its three "|" fields, build the
 * StringFileInfo translation key and write the creation-time string. Numbers are written by two
 * small hand-made appenders instead of a library formatter.
 */
#include "platform/file_version.h"

namespace qv {

namespace {

// Written by hand rather than with snprintf: the C library's formatter also
// brings its floating-point conversion into Install.exe, about 28 KB for two
// lines of text.
void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Writes exactly `digits` hex digits, most significant first, so 0x409 with 4 digits becomes
  // "0409"; bits above those digits are dropped.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// As "%0<width>d": at least `width` characters, zeros after the sign.
void AppendDecimal(std::string& out, int value, int width) {
  char digits[12];
  int count = 0;
  // The magnitude is taken in unsigned arithmetic, so the most negative int negates without
  // overflow.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // The sign uses up one place of the width: -5 at width 3 becomes "-05".
  if (value < 0) {
    out += '-';
    --width;
  }
  for (int pad = width - count; pad > 0; --pad) out += '0';
  while (count > 0) out += digits[--count];
}

}  // namespace

VersionFields SplitVersionText(const std::string& text) {
  VersionFields fields;
  const size_t first = text.find('|');
  if (first == std::string::npos) {
    fields.version = text;
    return fields;
  }
  fields.version = text.substr(0, first);
  const size_t second = text.find('|', first + 1);
  // With only one separator, the rest is the description and the language stays empty; for
  // example, "1.0|Tool" gives version "1.0" and description "Tool".
  if (second == std::string::npos) {
    fields.description = text.substr(first + 1);
    return fields;
  }
  fields.description = text.substr(first + 1, second - first - 1);
  // Everything after the second "|" is the language, including any further "|".
  fields.language = text.substr(second + 1);
  return fields;
}

std::string JoinVersionText(const VersionFields& fields) {
  return fields.version + "|" + fields.description + "|" + fields.language;
}

std::string TranslationKey(uint16_t language, uint16_t codePage) {
  std::string key;
  AppendHex(key, language, 4);
  AppendHex(key, codePage, 4);
  return key;
}

// Fields wider than their width are written whole; hour 9 and minute 5 become "09:05".
std::string FormatCreationTime(int year, int month, int day, int hour, int minute) {
  std::string text;
  AppendDecimal(text, year, 4);
  text += '-';
  AppendDecimal(text, month, 2);
  text += '-';
  AppendDecimal(text, day, 2);
  text += "  ";
  AppendDecimal(text, hour, 2);
  text += ':';
  AppendDecimal(text, minute, 2);
  return text;
}

}  // namespace qv
