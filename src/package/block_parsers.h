// The packer's parsers: they cut the data into single bytes and copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/block_parse.h"
#include "package/match_finder.h"

namespace qv {

struct ParseInput {
  const uint8_t* data;
  size_t n;
  const uint8_t* singleCost;  // bits of the cheapest single-byte code per position
  unsigned indexWidth;        // assumed for the offsets of copies
};

// Greedy with lazy evaluation: a copy shorter than cutoff is put off by one
// byte (up to lazySteps times in a row) when the copy found one byte later
// saves more.
std::vector<Token> ParseLazy(const ParseInput& in, const MatchFinderParams& finder,
                             unsigned lazySteps, uint32_t cutoff);

// Cheapest path through the positions, with exact code sizes, keeping the
// last offset of the best arrival at each position for repeat matches.
std::vector<Token> ParseOptimal(const ParseInput& in, const MatchFinderParams& finder);

// Index widths by region for this parse, switching where the offsets change
// enough to pay for the switch.
std::vector<IndexWidthRegion> PlanIndexWidths(const std::vector<Token>& tokens);

}  // namespace qv
