#include <windows.h>

#include "platform/registry_strings.h"

namespace qv {

bool VersionTest() {
  // The packed value, not a version-helper call: what matters is the low byte
  // of the build number, as the systems this test was written for report it.
  return VersionTestOf(static_cast<uint32_t>(GetVersion()));
}

}  // namespace qv
