/*
 * Gathers what start-up needs to know about the running system: the temporary folders, the current
 * users' SIDs, the program's own file and environment variables. CurrentUserSids feeds
 * PrivateFolderSecurity, which adds the Administrators and SYSTEM, builds an access list from all
 * of them and exposes the result as SECURITY_ATTRIBUTES. Kernel32Function looks functions up by
 * name, so TempFolderLongForm can fall back when an export is absent.
 */
#include "platform/system_win.h"

#include <algorithm>
#include <vector>

#include "platform/unique_handle_win.h"

namespace qv {

namespace {

using GetTempPathFunction = DWORD(WINAPI*)(DWORD, LPSTR);
using GetLongPathNameAFunction = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);

template <typename Function>
Function Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleA("Kernel32.DLL");
  if (kernel32 == nullptr) return nullptr;
  // Routed through a plain function-pointer type, so the typed pointer comes from an ordinary
  // function-pointer cast; a missing export gives null.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(kernel32, name)));
}

// The user SID of a token, appended to `sids` unless it is there already.
void AddTokenUser(HANDLE token, std::vector<std::vector<uint8_t>>* sids) {
  DWORD needed = 0;
  // This first call has no buffer and only reports the size; `needed` stays 0 when the token
  // cannot be queried.
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  if (needed == 0) return;
  std::vector<uint8_t> buffer(needed);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) return;
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(sid);
  std::vector<uint8_t> copy(bytes, bytes + GetLengthSid(sid));
  // The process and thread tokens often name the same user; the byte comparison keeps a single
  // entry then.
  if (std::find(sids->begin(), sids->end(), copy) == sids->end()) sids->push_back(std::move(copy));
}

std::vector<uint8_t> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<uint8_t> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return std::vector<uint8_t>();
  // Trimmed to the real length so that std::find compares it byte for byte with token SIDs, which
  // are copied at their exact GetLengthSid size.
  sid.resize(size);
  return sid;
}

}  // namespace

std::string TempFolderLongForm() {
  char shortForm[MAX_PATH + 1];
  auto getTempPath = Kernel32Function<GetTempPathFunction>("GetTempPath2A");
  if (getTempPath == nullptr) getTempPath = &GetTempPathA;
  const DWORD length = getTempPath(sizeof shortForm, shortForm);
  // A result as large as the buffer is the size the path would need, not its length: the path did
  // not fit.
  if (length == 0 || length >= sizeof shortForm) return std::string();
  std::string folder(shortForm, length);
  // Looked up by name: the oldest systems lack it, and then the short form stays.
  if (auto getLongPathName = Kernel32Function<GetLongPathNameAFunction>("GetLongPathNameA")) {
    char longForm[MAX_PATH + 1];
    const DWORD longLength = getLongPathName(folder.c_str(), longForm, sizeof longForm);
    if (longLength != 0 && longLength < sizeof longForm) folder.assign(longForm, longLength);
  }
  // `folder` is not empty here, because a zero length returned above.
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::vector<std::vector<uint8_t>> CurrentUserSids() {
  std::vector<std::vector<uint8_t>> sids;
  UniqueKernelHandle token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) AddTokenUser(token.Get(), &sids);
  // Put closes the process token before the thread token is opened into the same holder;
  // OpenThreadToken fails when the thread is not impersonating, and then only the process user is
  // listed.
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put())) AddTokenUser(token.Get(), &sids);
  return sids;
}

std::string ProtectedTempFolder() {
  char windows[MAX_PATH + 1];
  const UINT length = GetSystemWindowsDirectoryA(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string folder(windows, length);
  if (folder.back() != '\\') folder += '\\';
  const DWORD attributes = GetFileAttributesA((folder + "SystemTemp").c_str());
  // A SystemTemp that is a link, or that is not a folder, is passed over for Temp.
  const bool hasSystemTemp = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                             (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  return folder + (hasSystemTemp ? "SystemTemp\\" : "Temp\\");
}

PrivateFolderSecurity::PrivateFolderSecurity(FolderUsers users)
    : sids_(users == FolderUsers::AdministratorsOnly ? std::vector<std::vector<uint8_t>>() : CurrentUserSids()) {
  // Without its user the folder would lock its maker out, unless the maker
  // is an administrator.
  if (sids_.empty() && users == FolderUsers::MakerAndAdministrators) return;
  for (WELL_KNOWN_SID_TYPE type : {WinBuiltinAdministratorsSid, WinLocalSystemSid}) {
    std::vector<uint8_t> sid = WellKnownSid(type);
    if (sid.empty()) return;
    if (std::find(sids_.begin(), sids_.end(), sid) == sids_.end()) sids_.push_back(std::move(sid));
  }
  DWORD aclSize = sizeof(ACL);
  for (const std::vector<uint8_t>& sid : sids_) {
    // ACCESS_ALLOWED_ACE ends in a DWORD that the SID overlays, so it is subtracted. With a
    // 28-byte user SID, Administrators (16) and SYSTEM (12): 8 + 36 + 24 + 20 = 88 bytes.
    aclSize += static_cast<DWORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + sid.size());
  }
  acl_.assign(aclSize, 0);
  ACL* acl = reinterpret_cast<ACL*>(acl_.data());
  if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return;
  for (std::vector<uint8_t>& sid : sids_) {
    // The inherit flags give every file and subfolder created inside the same entries.
    if (!AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                               sid.data())) {
      return;
    }
  }
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)) return;
  // The descriptor keeps a pointer into `acl_`, which is one reason the object must not be copied.
  if (!SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) return;
  // Protected: the parent's inheritable entries do not come in.
  if (!SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) return;
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  // This is set only after every step has succeeded.
  valid_ = true;
}

std::string ModuleFileName(HMODULE module) {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A name cut off at the limit is no path to this program; treat it as unknown.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(path, length);
}

bool SetEnvironmentText(const char* name, const std::string& value) {
  return SetEnvironmentVariableA(name, value.c_str()) != 0;
}

std::string EnvironmentText(const char* name) {
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  // An unset variable gives 0 here; otherwise the size includes the terminating zero.
  if (needed == 0) return std::string();
  std::vector<char> value(needed);
  const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
  // If the variable grew between the two calls, the second call reports a size of at least
  // `needed`, and the value counts as unset.
  if (length == 0 || length >= needed) return std::string();
  return std::string(value.data(), length);
}

}  // namespace qv
