// PackBlock then UnpackBlock must give back the input exactly. The first
// byte picks the level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "package/block_format.h"
#include "package/block_packer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int level = 1 + data[0] % 9;
  ++data;
  --size;
  const std::vector<uint8_t> block = qv::PackBlock(data, size, qv::PackOptions{level});
  uint32_t declared = 0;
  if (!qv::ReadBlockUnpackedSize(block.data(), block.size(), &declared) || declared != size) abort();
  if (size == 0) return 0;  // an empty block unpacks to 0 bytes, like a failure
  std::vector<uint8_t> out(size);
  if (qv::UnpackBlock(block.data(), block.size(), out.data(), out.size()) != size) abort();
  if (std::memcmp(out.data(), data, size) != 0) abort();
  return 0;
}
