#pragma once
// One uninstall record of uninstall.dat's group UserTask, as the installer's
// user tasks write it: the task kind in decimal, "|", then the kind's fields
// separated by "|":
//
//   0..4  link path                         (desktop, start menu, internet links, Startup)
//   5     file path                         (a file copied from the setup folder)
//   6     root|key path|value name          (a registry string value)
//   9     system folder|file path           (a component registered with regsvr32.exe)
//   10    extension|program file name       (a file association)
//   11    folder path                       (the start-menu group of an earlier
//                                            installation in the same folder,
//                                            carried forward by an upgrade)
//
// The root of kind 6 is the predefined key's handle value as unsigned decimal
// (2147483649 for HKEY_CURRENT_USER). A 64-bit program's handle is that value
// sign-extended to 64 bits; only HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are
// accepted.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry_strings.h"

namespace qv {

enum class UninstallRecordKind {
  DesktopLink = 0,
  StartMenuLink = 1,
  DesktopInternetLink = 2,
  StartMenuInternetLink = 3,
  StartupLink = 4,
  CopiedFile = 5,
  RegistryValue = 6,
  Component = 9,
  Association = 10,
  // Not made by a user task: an installation over an earlier one whose
  // start-menu group was another folder records that group, so that one
  // uninstall removes the links in it and the group itself when empty.
  StartMenuGroup = 11,
};

struct UninstallRecord {
  UninstallRecordKind kind = UninstallRecordKind::DesktopLink;
  std::string path;                               // kinds 0-5 and 9: the file; 11: the folder
  RegistryRoot root = RegistryRoot::CurrentUser;  // kind 6
  std::string keyPath;                            // kind 6
  std::string valueName;                          // kind 6
  std::string systemFolder;                       // kind 9, ends with "\"
  std::string extension;                          // kind 10, without its dot
  std::string programName;                        // kind 10, a file name without a folder
};

// The record, or nothing when the text is not one of the forms above (an
// unknown kind, a missing field, a root that is not HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE, a key path that is empty or rooted).
std::optional<UninstallRecord> ParseUninstallRecord(const std::string& text);

// An unsigned decimal number of at most 32 bits, digits only; nothing otherwise.
std::optional<uint32_t> ParseUnsignedDecimal(const std::string& text);

// The handle value of a predefined key recorded as a 32-bit number, as a
// 64-bit program holds it: sign-extended (0x80000001 -> 0xFFFFFFFF80000001).
int64_t PredefinedKeyHandleValue(uint32_t recorded);

// HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE for their handle values (as
// PredefinedKeyHandleValue gives them); nothing for any other key.
std::optional<RegistryRoot> RegistryRootOfHandleValue(int64_t handleValue);

}  // namespace qv
