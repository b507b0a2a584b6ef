#pragma once
// Values given on the command line for the packed copy of setup.ini
// (`--set Group.Key=Value`): a build server sets the version number without
// touching the setup folder. The rewritten file keeps every other byte.
#include <cstdint>
#include <string>
#include <vector>

#include "setup_settings.h"

namespace qv::build {

struct SetupOverride {
  std::string group, key;
  std::string value;  // UTF-8, as the command line gives it
};

// "Group.Key=Value": false with the reason for anything else (no point
// before the "=", an empty group or key, a line break in the value).
bool ParseSetupOverride(const std::string& text, SetupOverride* result, std::string* error);

// setup.ini's bytes with each value set, in order: the key line that the
// installer would read is rewritten in place ("Key = Value"); a key the group
// lacks is added at the end of the group; a missing group is appended. The
// value is written in the file's encoding (Windows-1252 in a single-byte
// file, refused when that cannot hold it). False with the reason.
bool ApplySetupOverrides(const IniFileLines& setupIni, const std::vector<SetupOverride>& overrides,
                         std::vector<uint8_t>* bytes, std::string* error);

}  // namespace qv::build
