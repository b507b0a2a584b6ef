// The block checksum (BlockChecksum in block_format.h) of bytes that arrive
// in pieces of any size: a stream decoded chunk by chunk gets the same value
// as the whole bytes at once, without holding them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class RunningChecksum {
 public:
  void Add(const uint8_t* data, size_t size);
  // The checksum of everything added so far (the object may go on adding).
  uint32_t Value() const;
  uint64_t count() const { return count_; }

 private:
  uint32_t sum_ = 0;
  uint64_t count_ = 0;
  uint8_t pending_[4] = {};  // the bytes of the word not yet complete
  uint8_t last4_[4] = {};    // the last four bytes seen, oldest first
};

}  // namespace qv
