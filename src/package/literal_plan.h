// Chooses where the stream uses 7-bit literals (with a base) and where 8-bit
// ones: a 7-bit literal saves a bit whenever the bytes sent as literals in a
// stretch of data lie within 128 consecutive values (mod 256), as text does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/block_parse.h"

namespace qv {

// Plans the regions from the bytes that the tokens send as literals, or from
// every byte when tokens is null (a first guess before any parse).
std::vector<LiteralRegion> PlanLiteralRegions(const uint8_t* data, size_t n,
                                              const std::vector<Token>* tokens);

}  // namespace qv
