// Packing one stream as slices (lzma_block_format.h) on one thread each.
// Each slice after the first is packed with the bytes before it as its
// encoder's history, so that it loses little against one stream. The host
// builds use liblzma's encoder, which can start from such a history; the
// Windows builds have no encoder that can, and pack one stream instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lzma_sdk/LzmaEnc.h"
#include "package/block_packer.h"

namespace qv {

// Packs data, cut into back-to-back slices of sliceSizes[i] bytes, into one
// LZMA stream per slice (without end mark), with the coder settings of
// `props` (normalised by LzmaEncProps_Normalize), all slices at once. False
// when this build cannot, or the encoder fails; `streams` is then
// unspecified. `progress` (may be null) is told of the bytes consumed by all
// slices together, from the calling thread only.
// Whether this build can pack slices at all (the host builds can, the
// Windows builds cannot: EncodeLzmaSlices then always fails).
bool LzmaSlicesAvailable();

bool EncodeLzmaSlices(const uint8_t* data, const std::vector<uint32_t>& sliceSizes, const CLzmaEncProps& props,
                      PackProgress* progress, std::vector<std::vector<uint8_t>>* streams);

}  // namespace qv
