#pragma once
// A one-line progress display on the error stream for long work: files
// written and bytes packed, the bytes counted inside a file as the packer
// consumes them, so that one large file shows progress too. Silent unless the
// stream is a terminal or --progress asked for it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace qv::build {

class Progress {
 public:
  Progress(bool enabled, std::string what, size_t totalFiles, uint64_t totalBytes);
  ~Progress() { Finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Bytes of input packed (or stored) since the last call; any thread.
  void BytesDone(uint64_t bytes);
  // A file written to the package; the writing thread.
  void FileDone();
  void Finish();

 private:
  void Show(bool always);

  std::atomic<bool> enabled_;
  const std::string what_;
  const size_t totalFiles_;
  const uint64_t totalBytes_;
  std::atomic<size_t> files_{0};
  std::atomic<uint64_t> bytes_{0};
  std::mutex showing_;  // guards the fields below and the line on the stream
  std::chrono::steady_clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace qv::build
