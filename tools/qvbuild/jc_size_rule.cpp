/*
 * Refuses only JC-packed files above kJcHeldMax bytes; every other case gets an empty string,
 * meaning allowed.
 */
#include "jc_size_rule.h"

#include "package/extraction.h"

namespace qv::build {

std::string JcSizeRefusal(const std::string& shownPath, PackMethod method, bool packed, uint64_t unpackedSize) {
  if (method != PackMethod::kJc || !packed || unpackedSize <= kJcHeldMax) return std::string();
  // The >> 20 rounds down, so a size just past a whole MiB shows as that MiB.
  return shownPath + ": too large for a \"JC\" block: the installer holds such a block and its " +
         std::to_string(unpackedSize >> 20) + " MiB of contents whole in memory, and the 32-bit installer " +
         "is sure of at most " + std::to_string(kJcHeldMax >> 20) + " MiB; pack it with --method lzma";
}

}  // namespace qv::build
