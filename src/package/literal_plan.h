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

// One region for the whole block from the byte counts alone: width 7 with the
// best base when nearly every byte fits it, else width 8. A cheap first guess
// that steers the parse before the real plan is made.
std::vector<LiteralRegion> GuessLiteralRegion(const uint8_t* data, size_t n);

}  // namespace qv
