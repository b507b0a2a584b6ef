#pragma once
// Who may change a file or folder: its owner and the entries of its access
// list that apply to the object itself, read through a handle to the object
// (a link at the end of the path is read as the link). The decision what
// that means lies with the caller (actions/uninstall_trust.h). Windows builds
// only (object_security_win.cpp).
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// One entry that grants rights: a SID in its text form ("S-1-5-18"), or "?"
// for an entry of a kind that is not read, and its access mask.
struct AccessGrant {
  std::string sid;
  uint32_t mask = 0;
};

struct ObjectSecurity {
  bool readable = false;      // the descriptor could be read at all
  bool noAccessList = false;  // no access list: everybody may do everything
  std::string owner;
  std::vector<AccessGrant> grants;  // inherit-only entries are left out: they do not apply to the object
};

ObjectSecurity ReadObjectSecurity(const std::string& path);

// The SID of the user the process runs as, in its text form; empty when the
// token cannot be read.
std::string ProcessUserSid();

// True when the process runs with an administrator's full rights (an elevated
// token, or as SYSTEM).
bool ProcessIsElevated();

}  // namespace qv
