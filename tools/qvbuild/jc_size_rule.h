#pragma once
// Which files the builder refuses to pack as "JC" blocks: the installer can
// decode such a block only whole, holding the block and its contents in
// memory at once, and the 32-bit installer is sure of that only up to
// kJcHeldMax bytes of contents. A file stored as it is, or packed with the
// LZMA method, is read and written in pieces and has no such limit.
#include <cstdint>
#include <string>

#include "package/block_packer.h"

namespace qv::build {

// Empty when a file of `unpackedSize` bytes may go into the package as
// packed (`packed`) with `method`; else the reason it is refused, naming the
// file as `shownPath`.
std::string JcSizeRefusal(const std::string& shownPath, PackMethod method, bool packed, uint64_t unpackedSize);

}  // namespace qv::build
