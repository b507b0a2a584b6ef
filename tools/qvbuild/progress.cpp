#include "progress.h"

#include <cstdio>

namespace qv::build {

Progress::Progress(bool enabled, std::string what, size_t totalFiles, uint64_t totalBytes)
    : enabled_(enabled), what_(std::move(what)), totalFiles_(totalFiles), totalBytes_(totalBytes) {}

void Progress::BytesDone(uint64_t bytes) {
  bytes_ += bytes;
  Show(false);
}

void Progress::FileDone() {
  ++files_;
  Show(files_ == totalFiles_);  // the last file is always shown
}

void Progress::Show(bool always) {
  if (!enabled_) return;
  // A packing thread never waits for the display: when another thread is
  // showing the line, this call has nothing to add.
  std::unique_lock<std::mutex> lock(showing_, std::defer_lock);
  if (always)
    lock.lock();
  else if (!lock.try_lock())
    return;
  const auto now = std::chrono::steady_clock::now();
  if (!always && shown_ && now - lastShown_ < std::chrono::milliseconds(200)) return;
  lastShown_ = now;
  const uint64_t bytes = bytes_.load();
  const double percent = totalBytes_ > 0 ? 100.0 * double(bytes) / double(totalBytes_) : 100.0;
  std::fprintf(stderr, "\rqvbuild: %s: %zu/%zu files, %.1f/%.1f MB (%.0f%%)   ", what_.c_str(), files_.load(),
               totalFiles_, bytes / 1e6, totalBytes_ / 1e6, percent);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Finish() {
  std::lock_guard<std::mutex> lock(showing_);
  if (!enabled_) return;
  enabled_ = false;
  if (!shown_) return;
  std::fputc('\n', stderr);
  shown_ = false;
}

}  // namespace qv::build
