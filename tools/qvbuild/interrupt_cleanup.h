#pragma once
// Removing the builder's partial outputs when it is interrupted: Ctrl-C or a
// kill (SIGINT, SIGTERM, SIGHUP) on Linux; Ctrl-C, Ctrl-Break or a closed
// console on Windows. Every failure removes them through PendingFile's
// destructor, but an interruption ends the process without running it.
#include <cstddef>
#include <filesystem>

namespace qv::build {

// Once, at the start of the program.
void InstallInterruptCleanup();

// Registers a partial file for removal on an interruption; returns its slot,
// or -1 when every slot has been used or the path is very long (4096
// characters or more): the file is then removed only by an ordinary ending.
int RegisterPartialFile(const std::filesystem::path& path);
void UnregisterPartialFile(int slot);

// For the host's handler, which may run at any moment (in a signal handler,
// or on the console's thread): the registered path in `slot`, or null.
constexpr size_t kPartialFileSlots = 8;
const std::filesystem::path::value_type* PartialFileAt(size_t slot);

}  // namespace qv::build
