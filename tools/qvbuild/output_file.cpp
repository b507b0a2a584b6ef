// The host-independent half of OutputFile: writes gather in a buffer, so that
// the many small pieces of a package reach the system in large writes.
#include "host_files.h"

namespace qv::build {
namespace {
constexpr size_t kBufferSize = size_t(1) << 20;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Write(const uint8_t* data, size_t size) {
  if (!IsOpen() || failed_) return false;
  if (buffer_.size() + size > kBufferSize && !Flush()) return false;
  if (size >= kBufferSize) {
    if (!WriteThrough(data, size)) failed_ = true;
    return !failed_;
  }
  buffer_.insert(buffer_.end(), data, data + size);
  return true;
}

bool OutputFile::Flush() {
  if (buffer_.empty()) return true;
  if (!WriteThrough(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

}  // namespace qv::build
