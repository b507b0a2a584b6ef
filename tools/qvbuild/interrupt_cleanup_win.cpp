#include <windows.h>

#include "interrupt_cleanup.h"

namespace qv::build {
namespace {

// Runs on a thread of its own while the build goes on. The partial files are
// open with delete sharing: deleting them now removes them once the process
// has ended and closed them. FALSE lets the next handler, the system's, end
// the process.
BOOL WINAPI RemovePartialFiles(DWORD /*event*/) {
  for (size_t i = 0; i < kPartialFileSlots; ++i) {
    if (const wchar_t* path = PartialFileAt(i)) DeleteFileW(path);
  }
  return FALSE;
}

}  // namespace

void InstallInterruptCleanup() { SetConsoleCtrlHandler(RemovePartialFiles, TRUE); }

}  // namespace qv::build
