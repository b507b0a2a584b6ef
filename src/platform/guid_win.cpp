/*
 * Draws a new GUID and returns its braced text form in the ANSI code page, or empty text when any
 * step fails.
 */
#include "platform/guid_win.h"

#include <windows.h>
#include <objbase.h>

namespace qv {

std::string NewGuidString() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return std::string();
  wchar_t wide[40];
  const int wideLength = StringFromGUID2(guid, wide, 40);
  if (wideLength <= 0) return std::string();
  char text[40];
  const int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  // The length counts the terminating zero, which is left off the returned text.
  if (length <= 1) return std::string();
  return std::string(text, static_cast<size_t>(length - 1));
}

}  // namespace qv
