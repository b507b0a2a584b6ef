// The branch filters on arbitrary bytes: decoding undoes encoding exactly, and
// filtering in pieces (cut where the input's first bytes say) gives the same
// bytes as one call over everything, for both in-place filters and any start
// position; the filter with its fields apart is put back together exactly
// from its streams, however its code and output are cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "package/branch_fields.h"
#include "package/branch_filter.h"

namespace {

using qv::BranchFilter;

std::vector<uint8_t> InPieces(std::vector<uint8_t> data, BranchFilter filter, uint32_t position, size_t step,
                              bool encode) {
  size_t start = 0;
  for (size_t cut = step; cut < data.size(); cut += step) {
    if (cut < start) continue;
    const size_t n = cut - start;
    start += encode ? qv::EncodeBranches(data.data() + start, n, position + uint32_t(start), filter, false)
                    : qv::DecodeBranches(data.data() + start, n, position + uint32_t(start), filter, false);
  }
  const size_t n = data.size() - start;
  if (encode)
    qv::EncodeBranches(data.data() + start, n, position + uint32_t(start), filter, true);
  else
    qv::DecodeBranches(data.data() + start, n, position + uint32_t(start), filter, true);
  return data;
}

void FieldsRoundTrip(const std::vector<uint8_t>& original, size_t step) {
  qv::BranchFieldStreams s;
  qv::SplitBranchFields(original.data(), original.size(), &s);
  if (s.code.size() + s.targets.size() + s.addresses.size() != original.size()) abort();
  qv::BranchFieldMerger merger;
  merger.Begin(uint32_t(original.size()), s.targets.data(), s.targets.size(), s.addresses.data(), s.addresses.size());
  std::vector<uint8_t> back, area(8 + step);
  size_t handed = 0, used = 0;
  for (;;) {
    handed = std::min(s.code.size(), std::max(handed, used) + step);
    const bool codeEnd = handed == s.code.size();
    size_t codeUsed = 0, made = 0;
    if (!merger.Merge(s.code.data() + used, handed - used, codeEnd, area.data(), area.size(), &codeUsed, &made)) {
      abort();
    }
    used += codeUsed;
    back.insert(back.end(), area.begin(), area.begin() + made);
    if (codeEnd && used == s.code.size() && made == 0) break;
  }
  if (!merger.Finished() || back != original) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const size_t step = 1 + data[0] % 32;
  const uint32_t position = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 24;
  const BranchFilter filter = (data[4] & 1) ? BranchFilter::kX64 : BranchFilter::kX86;
  const std::vector<uint8_t> original(data + 5, data + size);

  std::vector<uint8_t> encoded = original;
  if (qv::EncodeBranches(encoded.data(), encoded.size(), position, filter, true) != encoded.size()) abort();
  std::vector<uint8_t> decoded = encoded;
  qv::DecodeBranches(decoded.data(), decoded.size(), position, filter, true);
  if (decoded != original) abort();
  if (InPieces(original, filter, position, step, true) != encoded) abort();
  if (InPieces(encoded, filter, position, step, false) != original) abort();
  FieldsRoundTrip(original, step);
  return 0;
}
