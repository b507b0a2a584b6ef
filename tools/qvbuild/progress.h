#pragma once
// A one-line progress display on the error stream for long work; silent unless
// the stream is a terminal or --progress asked for it.
#include <chrono>
#include <cstdint>
#include <string>

namespace qv::build {

class Progress {
 public:
  Progress(bool enabled, std::string what, size_t totalFiles, uint64_t totalBytes);
  ~Progress() { Finish(); }
  void FileDone(uint64_t bytes);
  void Finish();

 private:
  void Show();

  bool enabled_;
  std::string what_;
  size_t totalFiles_, files_ = 0;
  uint64_t totalBytes_, bytes_ = 0;
  std::chrono::steady_clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace qv::build
