#include "package/literal_plan.h"

#include <algorithm>
#include <array>

#include "package/block_cost_model.h"

namespace qv {
namespace {

constexpr size_t kChunk = 512;        // granularity of region boundaries
constexpr unsigned kModes = 257;      // 0..255: width 7 with that base; 256: width 8
constexpr unsigned kWidth8Mode = 256;
// A byte outside a width-7 range costs a switch to width 8, the literal and,
// usually, the switch back.
constexpr unsigned kEscapeBits = kWidth8CodeBits + kLiteral8Bits + kWidth7CodeBits;

unsigned SwitchBits(unsigned mode) { return mode == kWidth8Mode ? kWidth8CodeBits : kWidth7CodeBits; }

// Marks, per data byte, whether it would go out as a literal: single bytes
// that are neither zero nor found among the 14 bytes before.
template <typename Visit>
void ForEachLiteral(const uint8_t* data, size_t n, const std::vector<Token>* tokens, Visit visit) {
  std::array<size_t, 256> last;
  last.fill(~size_t(0));
  auto single = [&](size_t pos) {
    const uint8_t b = data[pos];
    const bool near = last[b] != ~size_t(0) && pos - last[b] <= kByteCopyMaxDistance;
    if (b != 0 && !near) visit(pos, b);
  };
  if (tokens == nullptr) {
    for (size_t pos = 0; pos < n; ++pos) {
      single(pos);
      last[data[pos]] = pos;
    }
    return;
  }
  size_t pos = 0;
  for (const Token& t : *tokens) {
    for (uint32_t i = 0; i < t.length && pos < n; ++i, ++pos) {
      if (t.offset == 0) single(pos);
      last[data[pos]] = pos;
    }
  }
}

}  // namespace

namespace {

// Dynamic programme over the chunks that hold literals, fed one chunk at a
// time. For each chunk and mode one bit says whether the cheapest way into
// that mode switched from the cheapest mode of the chunk before.
class RegionPlanner {
 public:
  RegionPlanner() : cost_(kModes), next_(kModes) {
    // Whatever the first mode, the stream enters it with a switch.
    for (unsigned m = 0; m < kModes; ++m) cost_[m] = SwitchBits(m);
  }

  void AddChunk(size_t chunk, const std::array<uint32_t, 256>& h, uint32_t total) {
    const size_t k = chunks_.size();
    chunks_.push_back(chunk);
    switched_.resize(switched_.size() + kWordsPerChunk, 0);
    unsigned argmin = 0;
    for (unsigned m = 1; m < kModes; ++m) {
      if (cost_[m] < cost_[argmin]) argmin = m;
    }
    bestBefore_.push_back(uint16_t(argmin));
    uint32_t fit = 0;
    for (unsigned v = 0; v < 128; ++v) fit += h[v];
    for (unsigned m = 0; m < kModes; ++m) {
      uint64_t own;
      if (m == kWidth8Mode) {
        own = uint64_t(kLiteral8Bits) * total;
      } else {
        own = uint64_t(kLiteral7Bits) * fit + uint64_t(kEscapeBits) * (total - fit);
        fit = fit - h[m] + h[(m + 128) & 255];  // the range for base m + 1
      }
      const uint64_t viaSwitch = cost_[argmin] + SwitchBits(m);
      if (k > 0 && viaSwitch < cost_[m]) {
        next_[m] = viaSwitch + own;
        switched_[k * kWordsPerChunk + m / 64] |= uint64_t(1) << (m % 64);
      } else {
        next_[m] = cost_[m] + own;
      }
    }
    cost_.swap(next_);
  }

  std::vector<LiteralRegion> Regions() const {
    if (chunks_.empty()) return {LiteralRegion{0, 8, 0}};
    unsigned mode = 0;
    for (unsigned m = 1; m < kModes; ++m) {
      if (cost_[m] < cost_[mode]) mode = m;
    }
    std::vector<uint16_t> modeOf(chunks_.size());
    for (size_t k = chunks_.size(); k-- > 0;) {
      modeOf[k] = uint16_t(mode);
      if ((switched_[k * kWordsPerChunk + mode / 64] >> (mode % 64)) & 1) mode = bestBefore_[k];
    }
    std::vector<LiteralRegion> regions;
    for (size_t k = 0; k < chunks_.size(); ++k) {
      const uint8_t width = modeOf[k] == kWidth8Mode ? 8 : 7;
      const uint8_t base = modeOf[k] == kWidth8Mode ? 0 : uint8_t(modeOf[k]);
      if (!regions.empty() && regions.back().width == width && regions.back().base == base) continue;
      const uint32_t start = regions.empty() ? 0 : uint32_t(chunks_[k] * kChunk);
      regions.push_back(LiteralRegion{start, width, base});
    }
    return regions;
  }

 private:
  static constexpr size_t kWordsPerChunk = (kModes + 63) / 64;
  std::vector<uint64_t> cost_, next_;
  std::vector<size_t> chunks_;
  std::vector<uint64_t> switched_;
  std::vector<uint16_t> bestBefore_;
};

}  // namespace

std::vector<LiteralRegion> PlanLiteralRegions(const uint8_t* data, size_t n,
                                              const std::vector<Token>* tokens) {
  RegionPlanner planner;
  std::array<uint32_t, 256> histogram;
  histogram.fill(0);
  uint32_t total = 0;
  size_t chunk = 0;
  ForEachLiteral(data, n, tokens, [&](size_t pos, uint8_t b) {
    if (pos / kChunk != chunk) {
      if (total > 0) planner.AddChunk(chunk, histogram, total);
      histogram.fill(0);
      total = 0;
      chunk = pos / kChunk;
    }
    ++histogram[b];
    ++total;
  });
  if (total > 0) planner.AddChunk(chunk, histogram, total);
  return planner.Regions();
}

std::vector<LiteralRegion> GuessLiteralRegion(const uint8_t* data, size_t n) {
  std::array<uint64_t, 256> histogram{};
  for (size_t i = 0; i < n; ++i) ++histogram[data[i]];
  uint64_t fit = 0;
  for (unsigned v = 0; v < 128; ++v) fit += histogram[v];
  uint64_t bestFit = fit;
  unsigned bestBase = 0;
  for (unsigned base = 1; base < 256; ++base) {
    fit = fit - histogram[base - 1] + histogram[(base + 127) & 255];
    if (fit > bestFit) {
      bestFit = fit;
      bestBase = base;
    }
  }
  // Worth it while escapes (about 35 bits) stay rarer than one byte in 27.
  if (bestFit * 27 >= uint64_t(n) * 26) return {LiteralRegion{0, 7, uint8_t(bestBase)}};
  return {LiteralRegion{0, 8, 0}};
}

std::vector<uint8_t> SingleByteCosts(const uint8_t* data, size_t n,
                                     const std::vector<LiteralRegion>& regions) {
  std::vector<uint8_t> costs(n);
  // Position of the last occurrence of each byte value, far back at first.
  std::array<int64_t, 256> last;
  last.fill(-int64_t(kByteCopyMaxDistance) - 1);
  for (size_t r = 0; r < regions.size(); ++r) {
    const size_t from = std::min<size_t>(regions[r].start, n);
    const size_t to = r + 1 < regions.size() ? std::min<size_t>(regions[r + 1].start, n) : n;
    std::array<uint8_t, 256> literal;
    for (unsigned b = 0; b < 256; ++b) {
      if (b == 0) {
        literal[b] = kByteCodeBits;
      } else if (regions[r].width == 8) {
        literal[b] = kLiteral8Bits;
      } else {
        literal[b] = uint8_t(b - regions[r].base) < 128 ? kLiteral7Bits : kEscapeBits;
      }
    }
    for (size_t pos = from; pos < to; ++pos) {
      const uint8_t b = data[pos];
      const bool near = int64_t(pos) - last[b] <= int64_t(kByteCopyMaxDistance);
      last[b] = int64_t(pos);
      costs[pos] = near ? uint8_t(kByteCodeBits) : literal[b];
    }
  }
  return costs;
}

}  // namespace qv
