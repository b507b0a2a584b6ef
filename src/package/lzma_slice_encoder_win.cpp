// The Windows builds of the builder link no encoder that can start from a
// history (liblzma is a host library here): streams are packed whole.
#include "package/lzma_slice_encoder.h"

namespace qv {

bool LzmaSlicesAvailable() { return false; }

bool EncodeLzmaSlices(const uint8_t* /*data*/, const std::vector<uint32_t>& /*sliceSizes*/,
                      const CLzmaEncProps& /*props*/, PackProgress* /*progress*/,
                      std::vector<std::vector<uint8_t>>* /*streams*/) {
  return false;
}

}  // namespace qv
