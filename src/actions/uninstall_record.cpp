/*
 * Turns one UserTask line of uninstall.dat into an UninstallRecord. SplitFields cuts the line at
 * every "|", the first field is read as the kind, and a switch checks that kind's field count and
 * its required fields. Roots of kind 6 pass through PredefinedKeyHandleValue and
 * RegistryRootOfHandleValue, so only two roots survive. A malformed line yields nothing, never a
 * partial record.
 */
#include "actions/uninstall_record.h"

#include <vector>

#include "base/decimal_text.h"

namespace qv {
namespace {

// Every "|" ends a field, so "a||b" gives "a", "", "b" and empty text gives one empty field; the
// result is never empty, so fields[0] can always be read.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE as 64-bit handle values.
constexpr int64_t kCurrentUserHandle = static_cast<int32_t>(0x80000001u);
// Casting through int32_t sign-extends, so 0x80000002 becomes -2147483646, the value that a
// recorded 2147483650 maps to.
constexpr int64_t kLocalMachineHandle = static_cast<int32_t>(0x80000002u);

}  // namespace

std::optional<uint32_t> ParseUnsignedDecimal(const std::string& text) {
  uint64_t value = 0;
  if (!ParseDigitsOnly(text, 10, 0xFFFFFFFFu, &value)) return std::nullopt;
  return static_cast<uint32_t>(value);
}

int64_t PredefinedKeyHandleValue(uint32_t recorded) { return static_cast<int32_t>(recorded); }

std::optional<RegistryRoot> RegistryRootOfHandleValue(int64_t handleValue) {
  if (handleValue == kCurrentUserHandle) return RegistryRoot::CurrentUser;
  if (handleValue == kLocalMachineHandle) return RegistryRoot::LocalMachine;
  return std::nullopt;
}

std::optional<UninstallRecord> ParseUninstallRecord(const std::string& text) {
  const std::vector<std::string> fields = SplitFields(text);
  const std::optional<uint32_t> kind = ParseUnsignedDecimal(fields[0]);
  if (!kind) return std::nullopt;
  UninstallRecord record;
  switch (*kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 11:
      // Exactly two fields are needed, so a path holding "|" is rejected, as is an empty path.
      if (fields.size() != 2 || fields[1].empty()) return std::nullopt;
      record.kind = static_cast<UninstallRecordKind>(*kind);
      record.path = fields[1];
      return record;
    case 6: {
      if (fields.size() != 4 || fields[2].empty() || fields[2][0] == '\\') return std::nullopt;
      const std::optional<uint32_t> root = ParseUnsignedDecimal(fields[1]);
      if (!root) return std::nullopt;
      // For example, root "2147483649" is 0x80000001, which sign-extends to the HKEY_CURRENT_USER
      // handle; any other root yields nothing.
      const std::optional<RegistryRoot> key = RegistryRootOfHandleValue(PredefinedKeyHandleValue(*root));
      if (!key) return std::nullopt;
      record.kind = UninstallRecordKind::RegistryValue;
      record.root = *key;
      record.keyPath = fields[2];
      record.valueName = fields[3];
      return record;
    }
    case 9:
      if (fields.size() != 3 || fields[2].empty()) return std::nullopt;
      record.kind = UninstallRecordKind::Component;
      record.systemFolder = fields[1];
      record.path = fields[2];
      return record;
    case 10:
      if (fields.size() != 3 || fields[1].empty() || fields[2].empty()) return std::nullopt;
      // A program name holding "\" or "/", or an extension holding "\", is rejected.
      if (fields[2].find_first_of("\\/") != std::string::npos || fields[1].find('\\') != std::string::npos) {
        return std::nullopt;
      }
      record.kind = UninstallRecordKind::Association;
      record.extension = fields[1];
      record.programName = fields[2];
      return record;
    default: return std::nullopt;
  }
}

}  // namespace qv
