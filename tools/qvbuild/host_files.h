#pragma once
// What the builder needs to know of the host's files beyond the standard
// library: their FILETIME stamps, and whether the error stream is a terminal.
#include <cstdint>
#include <filesystem>

namespace qv::build {

struct FileTimes {
  uint64_t creation = 0;   // FILETIME; the last-write time where the host keeps none
  uint64_t lastWrite = 0;  // FILETIME
};

// False when the times cannot be read.
bool ReadFileTimes(const std::filesystem::path& path, FileTimes* times);

bool ErrorStreamIsTerminal();

}  // namespace qv::build
