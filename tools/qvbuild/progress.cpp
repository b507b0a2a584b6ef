#include "progress.h"

#include <algorithm>
#include <cstdio>

namespace qv::build {
namespace {

// Before this, the rate is mostly the start-up of the threads and the first
// reads, and an estimate would jump about.
constexpr double kMeasureSeconds = 2.0;
constexpr double kMeasureShare = 0.01;  // of the bytes

}  // namespace

std::string TimeLeftText(uint64_t bytesDone, uint64_t totalBytes, double secondsSoFar) {
  if (bytesDone >= totalBytes || secondsSoFar < kMeasureSeconds || bytesDone == 0 ||
      double(bytesDone) < kMeasureShare * double(totalBytes)) {
    return std::string();
  }
  const double rate = double(bytesDone) / secondsSoFar;
  const uint64_t left = static_cast<uint64_t>(double(totalBytes - bytesDone) / rate + 0.5);
  char text[48];
  if (left >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u left", static_cast<unsigned long long>(left / 3600),
                  static_cast<unsigned>(left / 60 % 60), static_cast<unsigned>(left % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u left", static_cast<unsigned>(left / 60),
                  static_cast<unsigned>(left % 60));
  }
  return text;
}

std::string ProgressLine(const std::string& what, size_t filesBegun, size_t totalFiles, uint64_t bytesDone,
                         uint64_t totalBytes, double secondsSoFar) {
  const double percent = totalBytes > 0 ? 100.0 * double(bytesDone) / double(totalBytes) : 100.0;
  char text[160];
  std::snprintf(text, sizeof text, "%zu/%zu files, %.1f/%.1f MB (%.0f%%)", std::min(filesBegun, totalFiles), totalFiles,
                bytesDone / 1e6, totalBytes / 1e6, percent);
  const std::string left = TimeLeftText(bytesDone, totalBytes, secondsSoFar);
  return "qvbuild: " + what + ": " + text + (left.empty() ? "" : ", " + left);
}

Progress::Progress(bool enabled, std::string what, size_t totalFiles, uint64_t totalBytes)
    : enabled_(enabled), what_(std::move(what)), totalFiles_(totalFiles), totalBytes_(totalBytes) {}

void Progress::BytesDone(uint64_t bytes) {
  bytes_ += bytes;
  Show(false);
}

void Progress::FilesBegun(size_t count) {
  begun_ += count;
  Show(false);
}

void Progress::FileDone() {
  ++written_;
  Show(written_ == totalFiles_);  // the last file is always shown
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
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Blanks after the line wipe what a longer line before it left.
  std::fprintf(stderr, "\r%s      ",
               ProgressLine(what_, begun_.load(), totalFiles_, bytes_.load(), totalBytes_, seconds).c_str());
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
