// UnpackBlock on arbitrary bytes: it must never read outside the block or
// write outside the area, whatever the header and stream say. The first byte
// of the input chooses how much spare room the area has beyond the header's
// size, so that both tight and roomy areas are tried.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "package/block_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned spare = data[0] % 17;
  ++data;
  --size;
  // The block in an allocation of exactly its size.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);

  uint32_t declared = 0;
  size_t capacity = 64;
  if (qv::ReadBlockUnpackedSize(block.get(), size, &declared)) {
    // Bounded: a header may claim up to 4 GiB.
    capacity = (declared < (1u << 20) ? declared : (1u << 20)) + spare;
  }
  std::unique_ptr<uint8_t[]> area(new uint8_t[capacity ? capacity : 1]);
  const uint32_t produced = qv::UnpackBlock(block.get(), size, area.get(), capacity);
  if (produced != 0 && produced != declared) abort();  // success means the declared size
  return 0;
}
