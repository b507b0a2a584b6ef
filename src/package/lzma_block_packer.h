// Packing LZMA blocks (lzma_block_format.h) with the LZMA SDK's encoder. Used
// by the package builder and by tests; the installer never packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/block_packer.h"
#include "package/lzma_block_format.h"

namespace qv {

// Streams smaller than two slices of this size are packed whole: below it a
// slice's fresh coder costs more than a core saves (docs/benchmark.md).
constexpr uint32_t kLzmaMinSliceBytes = uint32_t(4) << 20;

struct LzmaPackSettings {
  int level = 9;  // 1 (fastest) .. 9 (smallest); values outside are clamped
  BranchFilter filter = BranchFilter::kNone;
  PackProgress* progress = nullptr;  // told of the bytes consumed; may be null
  // Up to this many slices, packed at once, for a stream of at least two
  // slices of minSliceBytes; 1: one stream, the block as before slices.
  unsigned slices = 1;
  uint32_t minSliceBytes = kLzmaMinSliceBytes;
  // The coder's literal context and position bits (lc, lp, pb) of the
  // (code) stream; -1: the encoder's own (3, 0, 2).
  int lc = -1, lp = -1, pb = -1;
};

// How a stream of `size` bytes is cut: at most `slices` slices (and
// kLzmaMaxSlices), no more than minSliceBytes fit, all but the last of equal
// size and multiples of kLzmaSliceAlign. One slice, the whole stream, when
// it is too small for two.
std::vector<uint32_t> LzmaSlicePlan(uint64_t size, unsigned slices, uint32_t minSliceBytes);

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
