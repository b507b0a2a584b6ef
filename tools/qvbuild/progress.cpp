#include "progress.h"

#include <cstdio>

namespace qv::build {

Progress::Progress(bool enabled, std::string what, size_t totalFiles, uint64_t totalBytes)
    : enabled_(enabled), what_(std::move(what)), totalFiles_(totalFiles), totalBytes_(totalBytes) {}

void Progress::FileDone(uint64_t bytes) {
  ++files_;
  bytes_ += bytes;
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (shown_ && now - lastShown_ < std::chrono::milliseconds(200) && files_ < totalFiles_) return;
  // The last file is always shown, so Finish need not show it again.
  lastShown_ = now;
  Show();
}

void Progress::Show() {
  std::fprintf(stderr, "\rqvbuild: %s: %zu/%zu files, %.1f/%.1f MB", what_.c_str(), files_, totalFiles_,
               bytes_ / 1e6, totalBytes_ / 1e6);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Finish() {
  if (!enabled_ || !shown_) return;
  if (files_ < totalFiles_) Show();  // the last file was shown already
  std::fputc('\n', stderr);
  shown_ = false;
  enabled_ = false;
}

}  // namespace qv::build
