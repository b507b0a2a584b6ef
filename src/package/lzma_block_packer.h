// Packing LZMA blocks (lzma_block_format.h) with the LZMA SDK's encoder. Used
// by the package builder and by tests; the installer never packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/block_packer.h"
#include "package/lzma_block_format.h"

namespace qv {

struct LzmaPackSettings {
  int level = 9;  // 1 (fastest) .. 9 (smallest); values outside are clamped
  BranchFilter filter = BranchFilter::kNone;
  PackProgress* progress = nullptr;  // told of the bytes consumed; may be null
};

// The dictionary a level uses for `size` bytes: the level's own, made no
// larger than the data needs.
uint32_t LzmaDictionaryFor(int level, uint64_t size);

// A whole "QZ" block for data[0, n); empty when n is 0, 4 GiB or more, or the
// encoder fails (memory).
std::vector<uint8_t> PackLzmaBlock(const uint8_t* data, size_t n, const LzmaPackSettings& settings);

// A whole "QG" block for members that lie back to back in data: member i has
// memberSizes[i] bytes. Empty when the sizes do not add up to n or the
// encoder fails.
std::vector<uint8_t> PackLzmaGroup(const uint8_t* data, size_t n, const std::vector<uint32_t>& memberSizes,
                                   const LzmaPackSettings& settings);

// Which filter suits a file: program code (a name ending in .exe, .dll, .ocx
// or .sys, or contents that start with "MZ") gets the x64 filter with its
// fields apart (kX64Fields) when its PE
// header names an x64 machine, else the x86 one; anything else none.
BranchFilter ChooseBranchFilter(const char* name, const uint8_t* data, size_t size);

}  // namespace qv
