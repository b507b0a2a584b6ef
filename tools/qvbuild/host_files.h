#pragma once
// What the builder needs to know of the host's files beyond the standard
// library: their FILETIME stamps, whether the error stream is a terminal, how
// the host compares paths, and output files that an interruption can remove.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::build {

struct FileTimes {
  uint64_t creation = 0;   // FILETIME; the last-write time where the host keeps none
  uint64_t lastWrite = 0;  // FILETIME
};

// False when the times cannot be read.
bool ReadFileTimes(const std::filesystem::path& path, FileTimes* times);

bool ErrorStreamIsTerminal();

// A real path (absolute, links and ".." resolved) in the form in which the
// host's file system compares names: as it is on Linux, without regard to
// letter case on Windows.
std::filesystem::path::string_type ComparablePath(const std::filesystem::path& realPath);

// A file being written, which the interrupt cleanup may remove by its name
// while it is still open (on Windows it is opened with delete sharing).
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties the file; false with the system's reason.
  bool Create(const std::filesystem::path& path, std::string* reason);
  bool Write(const uint8_t* data, size_t size);
  // Writes what is buffered and closes; false when anything written was lost.
  bool Close();
  bool IsOpen() const;

 private:
  bool Flush();
  bool WriteThrough(const uint8_t* data, size_t size);

  intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
  std::vector<uint8_t> buffer_;
  bool failed_ = false;
};

}  // namespace qv::build
