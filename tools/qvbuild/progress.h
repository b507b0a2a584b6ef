#pragma once
// A one-line progress display on the error stream for long work: files
// begun and bytes packed, the bytes counted inside a file as the packer
// consumes them, so that one large file shows progress too, and the time left
// once there is enough to measure. Silent unless the stream is a terminal or
// --progress asked for it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace qv::build {

// The time left at the rate measured so far, "1:05 left" or "2:03:04 left";
// empty while too little is measured to tell (the first seconds, the first
// bytes) or when everything is done.
std::string TimeLeftText(uint64_t bytesDone, uint64_t totalBytes, double secondsSoFar);
// The line itself: "qvbuild: WHAT: 3/25 files, 120.3/440.0 MB (27%), 1:05 left".
std::string ProgressLine(const std::string& what, size_t filesBegun, size_t totalFiles, uint64_t bytesDone,
                         uint64_t totalBytes, double secondsSoFar);

class Progress {
 public:
  Progress(bool enabled, std::string what, size_t totalFiles, uint64_t totalBytes);
  ~Progress() { Finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Bytes of input packed (or stored) since the last call; any thread.
  void BytesDone(uint64_t bytes);
  // `count` files whose packing begins now; any thread. A file counts from
  // its start, so that a large one shows as the file being worked on.
  void FilesBegun(size_t count);
  // A file written to the package; the writing thread.
  void FileDone();
  void Finish();

 private:
  void Show(bool always);

  std::atomic<bool> enabled_;
  const std::string what_;
  const size_t totalFiles_;
  const uint64_t totalBytes_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<size_t> begun_{0};
  std::atomic<size_t> written_{0};
  std::atomic<uint64_t> bytes_{0};
  std::mutex showing_;  // guards the fields below and the line on the stream
  std::chrono::steady_clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace qv::build
