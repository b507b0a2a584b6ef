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

// Greedy with lazy evaluation: a copy is put off by one byte (up to
// lazySteps times) when the copy found one byte later saves more.
std::vector<Token> ParseLazy(const ParseInput& in, const MatchFinderParams& finder,
                             unsigned lazySteps);

// The index width (0..24) that makes the copies of this parse cheapest.
unsigned ChooseIndexWidth(const std::vector<Token>& tokens);

}  // namespace qv
