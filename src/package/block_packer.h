// PackBlock: makes a packed block (see block_format.h) from bytes. Used by the
// package builder and by tests; the installer never packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/lzma_block_format.h"

namespace qv {

// Which kind of block PrepareContents (package_writer.h) makes.
enum class PackMethod { kJc, kLzma };

// Told from the packing thread how many bytes of its input a packer has
// consumed so far, so that one large file shows progress as it is packed.
class PackProgress {
 public:
  virtual ~PackProgress() = default;
  virtual void Consumed(uint64_t bytes) = 0;
};

struct PackOptions {
  int level = 6;  // 1 (fastest) .. 9 (smallest); values outside are clamped
  PackMethod method = PackMethod::kJc;
  BranchFilter filter = BranchFilter::kNone;  // LZMA blocks only
  PackProgress* progress = nullptr;           // LZMA blocks only; may be null
  unsigned slices = 1;                        // LZMA blocks only: LzmaPackSettings::slices
};

// Returns the whole block: header, checksum and stream. Every block unpacks to
// exactly data[0, n). Data of fewer than 4 bytes gets checksum 0 ("no check"),
// and so does data whose checksum happens to be 0. n must stay below 4 GiB.
std::vector<uint8_t> PackBlock(const uint8_t* data, size_t n, const PackOptions& options);

}  // namespace qv
