// PackBlock: parse, plan the literal widths and the index width, encode, and
// put the header in front.
#include "package/block_packer.h"

#include <algorithm>

#include "package/block_encoder.h"
#include "package/block_format.h"
#include "package/block_parsers.h"
#include "package/literal_plan.h"

namespace qv {
namespace {

struct LevelSettings {
  MatchFinderParams finder;
  unsigned lazySteps;
  bool optimal;
};

// Level 1 is fast, 9 is small. The default (6) keeps the builder, which packs
// files on both cores at once, at least as fast as gzip -9.
LevelSettings SettingsFor(int level) {
  level = std::clamp(level, 1, 9);
  switch (level) {
    case 1: return {{18, 16, 4, 16}, 0, false};
    case 2: return {{19, 17, 8, 24}, 1, false};
    case 3: return {{20, 17, 16, 32}, 1, false};
    case 4: return {{21, 18, 24, 48}, 1, false};
    case 5: return {{22, 18, 32, 64}, 2, false};
    case 6: return {{22, 19, 48, 96}, 2, false};
    case 7: return {{22, 19, 64, 128}, 2, false};
    case 8: return {{23, 20, 128, 192}, 2, false};
    default: return {{24, 20, 256, 256}, 2, false};
  }
}

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> PackBlock(const uint8_t* data, size_t n, const PackOptions& options) {
  std::vector<uint8_t> block = {kBlockMagic0, kBlockMagic1};
  PutLe32(&block, uint32_t(n));
  PutLe32(&block, BlockChecksum(data, n));
  if (data == nullptr) n = 0;

  const LevelSettings settings = SettingsFor(options.level);
  // A first guess of the literal widths from all bytes steers the parse; the
  // plan is then redone from the bytes that the parse leaves as literals.
  StreamPlan plan;
  plan.literals = PlanLiteralRegions(data, n, nullptr);
  const std::vector<uint8_t> singleCost = SingleByteCosts(data, n, plan.literals);
  ParseInput input{data, n, singleCost.data(), kInitialIndexWidth};
  std::vector<Token> tokens = ParseLazy(input, settings.finder, settings.lazySteps);
  plan.literals = PlanLiteralRegions(data, n, &tokens);
  const unsigned indexWidth = ChooseIndexWidth(tokens);
  plan.indexWidths = {IndexWidthRegion{0, uint8_t(indexWidth)}};
  const std::vector<uint8_t> finalCost = SingleByteCosts(data, n, plan.literals);
  const size_t tokensBefore = tokens.size();
  PlaceRawRuns(data, n, finalCost.data(), indexWidth, &tokens);
  if (tokens.size() != tokensBefore) plan.literals = PlanLiteralRegions(data, n, &tokens);
  EncodeStream(data, n, tokens, plan, &block);
  return block;
}

}  // namespace qv
