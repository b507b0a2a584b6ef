// Turns a parse (tokens) and its plan into the block's bit stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/block_parse.h"

namespace qv {

// Appends the stream words, end code included, to *out. The tokens must cover
// data[0, n) exactly, and every copy must be expressible (see MatchBits).
void EncodeStream(const uint8_t* data, size_t n, const std::vector<Token>& tokens,
                  const StreamPlan& plan, std::vector<uint8_t>* out);

}  // namespace qv
