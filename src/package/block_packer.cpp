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
  MatchFinderParams finder;  // window log, hash log, chain steps, nice length
  bool optimal;              // optimal parse, else lazy
  unsigned lazySteps;        // lazy parse: how often a copy may be put off by a byte
  uint32_t lazyCutoff;       // lazy parse: copies this long are taken at once
};

// Level 1 is fast, 9 is small. The builder packs files on two threads; at
// the default (6) that keeps it about as fast as gzip -9 on one.
LevelSettings SettingsFor(int level) {
  switch (std::clamp(level, 1, 9)) {
    case 1: return {{16, 16, 4, 16, false}, false, 0, 16};
    case 2: return {{17, 16, 6, 24, false}, false, 1, 16};
    case 3: return {{18, 17, 8, 32, false}, false, 1, 16};
    case 4: return {{19, 18, 12, 48, false}, false, 2, 16};
    case 5: return {{20, 18, 20, 64, false}, false, 2, 16};
    case 6: return {{22, 19, 32, 96, false}, false, 2, 16};
    case 7: return {{21, 19, 16, 64}, true, 0, 0};
    case 8: return {{22, 20, 32, 128}, true, 0, 0};
    default: return {{24, 20, 64, 256}, true, 0, 0};
  }
}

// Raw runs (8 bits a byte) beat single bytes only where literals take 9 bits:
// worth a look when width-8 regions hold at least one run's worth of them.
bool RawRunsMayPay(const std::vector<Token>& tokens, const std::vector<LiteralRegion>& regions) {
  size_t region = 0;
  size_t pos = 0;
  size_t singles = 0;
  for (const Token& t : tokens) {
    if (t.offset == 0) {
      while (region + 1 < regions.size() && regions[region + 1].start <= pos) ++region;
      const size_t end = region + 1 < regions.size() ? regions[region + 1].start : ~size_t(0);
      if (regions[region].width == 8 || end < pos + t.length) singles += t.length;
      if (singles >= kRawRunLength) return true;
    }
    pos += t.length;
  }
  return false;
}

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> PackBlock(const uint8_t* data, size_t n, const PackOptions& options) {
  if (data == nullptr) n = 0;
  std::vector<uint8_t> block = {kBlockMagic0, kBlockMagic1};
  PutLe32(&block, uint32_t(n));
  PutLe32(&block, BlockChecksum(data, n));

  const LevelSettings settings = SettingsFor(options.level);
  // A guess of the literal width from the byte counts prices the single bytes
  // for the parse; the regions are then planned from the bytes that the parse
  // really leaves as literals, and the index widths from its offsets.
  StreamPlan plan;
  plan.literals = GuessLiteralRegion(data, n);
  std::vector<uint8_t> singleCost = SingleByteCosts(data, n, plan.literals);
  const ParseInput input{data, n, singleCost.data(), kInitialIndexWidth};
  std::vector<Token> tokens = settings.optimal
                                  ? ParseOptimal(input, settings.finder)
                                  : ParseLazy(input, settings.finder, settings.lazySteps,
                                              settings.lazyCutoff);
  plan.literals = PlanLiteralRegions(data, n, &tokens);
  plan.indexWidths = PlanIndexWidths(tokens);

  if (RawRunsMayPay(tokens, plan.literals)) {
    singleCost = SingleByteCosts(data, n, plan.literals);
    const size_t tokensBefore = tokens.size();
    PlaceRawRuns(n, singleCost.data(), plan.indexWidths.front().width, &tokens);
    if (tokens.size() != tokensBefore) plan.literals = PlanLiteralRegions(data, n, &tokens);
  }
  EncodeStream(data, n, tokens, plan, &block);
  return block;
}

}  // namespace qv
