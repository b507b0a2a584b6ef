#include <signal.h>
#include <unistd.h>

#include "interrupt_cleanup.h"

namespace qv::build {
namespace {

// Only async-signal-safe calls here: unlink, signal, raise.
void RemovePartialFiles(int signalNumber) {
  for (size_t i = 0; i < kPartialFileSlots; ++i) {
    if (const char* path = PartialFileAt(i)) unlink(path);
  }
  // End as the signal would have ended the program, so that the shell sees it.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

void InstallInterruptCleanup() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action = {};
    action.sa_handler = RemovePartialFiles;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace qv::build
