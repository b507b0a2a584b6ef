// Reading an entry's stored bytes from the open package file during
// extraction, and the buffers that extraction reuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "package/lzma_stream_decoder.h"

namespace qv {

class File;

// Grows `buffer` to at least `size` bytes; false when that cannot be allocated.
bool ReserveBuffer(std::unique_ptr<uint8_t[]>& buffer, size_t& capacity, size_t size);

// The next `budget` bytes of the package file, read strictly forward. A read
// that fails sets *broken: the bytes of every later entry are out of reach.
class PackageFileInput : public StreamInput {
 public:
  PackageFileInput(File& file, uint64_t budget, bool* broken) : file_(file), left_(budget), broken_(broken) {}
  size_t Read(uint8_t* buffer, size_t size) override;
  // Exactly `size` bytes, or false.
  bool ReadExactly(uint8_t* buffer, size_t size);
  // Reads past what is left of the budget, so that the next entry's bytes
  // come next; false when that fails.
  bool SkipRest();
  uint64_t left() const { return left_; }

 private:
  File& file_;
  uint64_t left_;
  bool* broken_;
};

}  // namespace qv
