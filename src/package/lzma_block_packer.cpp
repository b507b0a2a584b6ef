#include "package/lzma_block_packer.h"

#include <algorithm>
#include <cstring>

#include "lzma_sdk/LzmaEnc.h"
#include "package/block_format.h"
#include "package/branch_filter.h"
#include "package/lzma_sdk_alloc.h"

namespace qv {
namespace {

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

CLzmaEncProps PropsFor(int level, size_t n) {
  level = std::clamp(level, 1, 9);
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = level;
  props.dictSize = LzmaDictionaryFor(level, n);
  props.numThreads = 1;
  props.writeEndMark = 0;
  if (level == 9) {
    // The encoder's longest matches and deepest search: slow, and smallest.
    props.fb = 273;
    props.mc = 1 << 10;
  } else if (level >= 7) {
    props.fb = 64;
  }
  return props;
}

// The encoder's progress callback, passed on to a PackProgress. The
// encoder hands back the address of `callback`, its first member.
struct ProgressRelay {
  ICompressProgress callback;
  PackProgress* target;
};

SRes RelayProgress(void* p, UInt64 inSize, UInt64 /*outSize*/) {
  const ProgressRelay* relay = static_cast<const ProgressRelay*>(p);
  if (inSize != static_cast<UInt64>(-1)) relay->target->Consumed(inSize);
  return SZ_OK;
}

// Encodes `data` (already filtered) behind `header`, whose properties field
// is filled in. False when the encoder fails.
bool Encode(const uint8_t* data, size_t n, int level, PackProgress* progress, std::vector<uint8_t>* block) {
  CLzmaEncProps props = PropsFor(level, n);
  const size_t headerSize = block->size();
  // LZMA never grows data by more than a small fraction.
  size_t capacity = n + n / 3 + 256;
  block->resize(headerSize + capacity);
  SizeT destLen = capacity;
  uint8_t encodedProps[kLzmaPropsSize];
  SizeT propsSize = kLzmaPropsSize;
  ProgressRelay relay{{&RelayProgress}, progress};
  const SRes result = LzmaEncode(block->data() + headerSize, &destLen, data, n, &props, encodedProps, &propsSize, 0,
                                 progress ? &relay.callback : nullptr, &LzmaSdkAllocator(), &LzmaSdkAllocator());
  if (result != SZ_OK || propsSize != kLzmaPropsSize) return false;
  block->resize(headerSize + destLen);
  std::memcpy(block->data() + kLzmaPropsOffset, encodedProps, kLzmaPropsSize);
  return true;
}

std::vector<uint8_t> Header(uint8_t magic1, const uint8_t* original, size_t n, BranchFilter filter) {
  std::vector<uint8_t> block = {kLzmaBlockMagic0, magic1};
  PutLe32(&block, static_cast<uint32_t>(n));
  PutLe32(&block, BlockChecksum(original, n));
  block.resize(kLzmaFilterOffset);  // properties: filled in after encoding
  block.push_back(static_cast<uint8_t>(filter));
  return block;
}

// The filtered copy of data, or data itself when there is no filter.
const uint8_t* Filtered(const uint8_t* data, size_t n, BranchFilter filter, std::vector<uint8_t>* copy) {
  if (filter == BranchFilter::kNone) return data;
  copy->assign(data, data + n);
  EncodeBranches(copy->data(), n, 0, filter, true);
  return copy->data();
}

}  // namespace

uint32_t LzmaDictionaryFor(int level, uint64_t size) {
  level = std::clamp(level, 1, 9);
  // Levels 1-5: 64 KiB .. 16 MiB; 6-7: 32 MiB; 8-9: 64 MiB (the readers' bound).
  uint32_t dictionary = level <= 5   ? uint32_t(1) << (level * 2 + 14)
                        : level <= 7 ? uint32_t(32) << 20
                                     : kLzmaMaxDictionary;
  while (dictionary / 2 >= size && dictionary / 2 >= kLzmaMinDictionary) dictionary /= 2;
  return dictionary;
}

std::vector<uint8_t> PackLzmaBlock(const uint8_t* data, size_t n, const LzmaPackSettings& settings) {
  if (n == 0 || n > 0xFFFFFFFFu) return {};
  std::vector<uint8_t> copy;
  const uint8_t* input = Filtered(data, n, settings.filter, &copy);
  std::vector<uint8_t> block = Header(kLzmaBlockMagic1, data, n, settings.filter);
  if (!Encode(input, n, settings.level, settings.progress, &block)) return {};
  return block;
}

std::vector<uint8_t> PackLzmaGroup(const uint8_t* data, size_t n, const std::vector<uint32_t>& memberSizes,
                                   const LzmaPackSettings& settings) {
  uint64_t total = 0;
  for (uint32_t size : memberSizes) total += size;
  if (n == 0 || total != n || n > 0xFFFFFFFFu || memberSizes.size() > 0xFFFFFFFFu) return {};
  std::vector<uint8_t> block = Header(kLzmaGroupMagic1, data, n, settings.filter);
  PutLe32(&block, static_cast<uint32_t>(memberSizes.size()));
  size_t at = 0;
  for (uint32_t size : memberSizes) {
    PutLe32(&block, BlockChecksum(data + at, size));
    at += size;
  }
  std::vector<uint8_t> copy;
  const uint8_t* input = Filtered(data, n, settings.filter, &copy);
  if (!Encode(input, n, settings.level, settings.progress, &block)) return {};
  return block;
}

BranchFilter ChooseBranchFilter(const char* name, const uint8_t* data, size_t size) {
  bool program = size >= 2 && data[0] == 'M' && data[1] == 'Z';
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (dot != nullptr) {
    char ext[5] = {};
    for (size_t i = 0; i < 4 && dot[1 + i]; ++i) ext[i] = static_cast<char>(dot[1 + i] | 0x20);
    if (std::strlen(dot + 1) == 3 && (!std::strcmp(ext, "exe") || !std::strcmp(ext, "dll") ||
                                      !std::strcmp(ext, "ocx") || !std::strcmp(ext, "sys"))) {
      program = true;
    }
  }
  if (!program) return BranchFilter::kNone;
  // The PE header's machine field: 8664 hex is x64.
  if (size >= 0x40) {
    const uint32_t peOffset =
        uint32_t(data[0x3C]) | uint32_t(data[0x3D]) << 8 | uint32_t(data[0x3E]) << 16 | uint32_t(data[0x3F]) << 24;
    if (peOffset <= size - 6 && data[peOffset] == 'P' && data[peOffset + 1] == 'E' && data[peOffset + 4] == 0x64 &&
        data[peOffset + 5] == 0x86) {
      return BranchFilter::kX64;
    }
  }
  return BranchFilter::kX86;
}

}  // namespace qv
