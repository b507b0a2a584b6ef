/*
 * Reads an entry's stored bytes strictly forward from the package file within a byte budget. Read
 * cuts each request to what is left and sets the shared broken flag when the file read fails,
 * after which every later Read returns 0. ReadExactly and SkipRest are loops over Read.
 */
#include "package/extraction_input.h"

#include <algorithm>
#include <new>

#include "platform/file.h"

namespace qv {

bool ReserveBuffer(std::unique_ptr<uint8_t[]>& buffer, size_t& capacity, size_t size) {
  if (size <= capacity) return true;
  // The old buffer is freed before the new one is asked for, so both never exist at once. On
  // failure capacity stays 0, matching the empty buffer.
  buffer.reset();
  capacity = 0;
  buffer.reset(new (std::nothrow) uint8_t[size]);
  if (!buffer) return false;
  capacity = size;
  return true;
}

size_t PackageFileInput::Read(uint8_t* buffer, size_t size) {
  const size_t n = static_cast<size_t>(std::min<uint64_t>(size, left_));
  if (n == 0 || *broken_) return 0;
  if (!file_.Read(buffer, n)) {
    *broken_ = true;
    return 0;
  }
  left_ -= n;
  return n;
}

bool PackageFileInput::ReadExactly(uint8_t* buffer, size_t size) {
  if (size > left_) return false;
  while (size > 0) {
    const size_t n = Read(buffer, size);
    if (n == 0) return false;
    buffer += n;
    size -= n;
  }
  return true;
}

bool PackageFileInput::SkipRest() {
  constexpr size_t kChunk = 64 * 1024;
  if (left_ == 0) return true;
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunk]);
  if (!chunk) {
    *broken_ = true;
    return false;
  }
  while (left_ > 0) {
    if (Read(chunk.get(), kChunk) == 0) return false;
  }
  return true;
}

}  // namespace qv
