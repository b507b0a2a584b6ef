/*
 * Reads the owner and the access-list entries of a file or folder through a handle opened only for
 * READ_CONTROL, and reads the current process's user SID and elevation from its token. SidText
 * turns each SID into text, with "?" where it cannot. The owner and list pointers that
 * GetSecurityInfo returns point into the descriptor buffer that LocalMemory frees, so they are
 * read before ReadObjectSecurity returns.
 */
#include "platform/object_security.h"

#include <windows.h>
// windows.h first: the security headers build on it.
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// "?" is the same marker used for entries that are not read, so a broken SID counts as somebody
// unknown; the text the system allocates is copied before it is freed.
std::string SidText(PSID sid) {
  if (sid == nullptr || !IsValidSid(sid)) return "?";
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  LocalFree(text);
  return result;
}

struct LocalMemory {
  ~LocalMemory() { LocalFree(memory); }
  HLOCAL memory = nullptr;
};

}  // namespace

ObjectSecurity ReadObjectSecurity(const std::string& path) {
  ObjectSecurity security;
  // BACKUP_SEMANTICS is what lets a folder open. OPEN_REPARSE_POINT opens a link itself rather
  // than its target. Every share mode is allowed so that a file others hold open still opens.
  UniqueFileHandle object(CreateFileA(path.c_str(), READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!object) return security;
  PSID owner = nullptr;
  PACL acl = nullptr;
  LocalMemory descriptor;
  // On failure `readable` stays false, and the empty owner and grants must not be read as "nobody
  // else".
  if (GetSecurityInfo(object.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &acl, nullptr,
                      reinterpret_cast<PSECURITY_DESCRIPTOR*>(&descriptor.memory)) != ERROR_SUCCESS) {
    return security;
  }
  security.readable = true;
  security.owner = SidText(owner);
  // A missing list is told apart from an empty one: an empty list has AceCount 0, so it gives no
  // grants and noAccessList stays false.
  security.noAccessList = acl == nullptr;
  for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(acl, i, reinterpret_cast<void**>(&header))) {
      // The grants gathered so far stay in the result, but readable=false marks them as
      // incomplete.
      security.readable = false;
      break;
    }
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    // Denied and audit entries grant nothing, so leaving them out can only overstate what others
    // may do.
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == SYSTEM_AUDIT_ACE_TYPE) continue;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
      security.grants.push_back({SidText(const_cast<DWORD*>(&allowed->SidStart)), allowed->Mask});
    } else {
      // Callback and object entries are not read: whoever they name counts
      // as somebody else with every right.
      security.grants.push_back({"?", GENERIC_ALL});
    }
  }
  return security;
}

std::string ProcessUserSid() {
  UniqueKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return std::string();
  DWORD size = 0;
  // This first call only reports the needed size; a size of 0 means the token could not be read.
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size);
  if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return std::string();
  const std::string sid = SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
  // Turns the "?" marker into the empty text that the header promises on failure.
  return sid == "?" ? std::string() : sid;
}

bool ProcessIsElevated() {
  UniqueKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof(elevation), &size) &&
         elevation.TokenIsElevated != 0;
}

}  // namespace qv
