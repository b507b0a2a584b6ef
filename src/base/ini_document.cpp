/*
 * Holds one preference file parsed in place. The constructor copies the bytes, minus any UTF-8
 * mark, into a buffer with two zero bytes added, and ParseIniText cuts that buffer into lines
 * whose name and value pointers point into it. A lookup finds the first matching group, then the
 * first matching key before the next group. ReadString and ReadInteger turn the raw value into
 * text or a clamped number, or return the fallback.
 */
#include "base/ini_document.h"

#include <cstring>

#include "base/decimal_text.h"

namespace qv {

IniDocument::IniDocument(std::string_view bytes) {
  utf8_ = StartsWithUtf8Mark(bytes);
  if (utf8_) bytes.remove_prefix(kUtf8MarkSize);
  buffer_ = std::make_unique<char[]>(bytes.size() + 2);  // zero-filled: the two ending zeros
  if (!bytes.empty()) std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  ParseIniText(buffer_.get(), lines_);
}

const char* IniDocument::FindValue(const char* group, const char* key) const {
  // Names are ASCII in the callers; a UTF-8 file spells them alike.
  const ptrdiff_t groupLine = FindIniGroup(lines_, group);
  if (groupLine < 0) return nullptr;
  const ptrdiff_t keyLine = FindIniKey(lines_, groupLine, key);
  // FindIniKey searches only up to the next group line, so a key of a later group is never
  // returned.
  return keyLine < 0 ? nullptr : lines_[static_cast<size_t>(keyLine)].value;
}

std::string IniDocument::ReadString(const char* group, const char* key, const std::string& fallback) const {
  const char* value = FindValue(group, key);
  return value == nullptr ? fallback : IniValueText(value, utf8_);
}

int32_t IniDocument::ReadInteger(const char* group, const char* key, int32_t fallback) const {
  const char* value = FindValue(group, key);
  return value == nullptr ? fallback : ParseDecimalPrefix(value);
}

}  // namespace qv
