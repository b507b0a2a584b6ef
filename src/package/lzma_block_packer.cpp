#include "package/lzma_block_packer.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "lzma_sdk/LzmaEnc.h"
#include "package/block_format.h"
#include "package/branch_fields.h"
#include "package/branch_filter.h"
#include "package/lzma_sdk_alloc.h"
#include "package/lzma_slice_encoder.h"

namespace qv {
namespace {

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

CLzmaEncProps PropsFor(int level, size_t n, const LzmaPackSettings* coder = nullptr) {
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
  if (coder != nullptr) {
    props.lc = coder->lc;
    props.lp = coder->lp;
    props.pb = coder->pb;
  }
  LzmaEncProps_Normalize(&props);
  return props;
}

// The first property byte of a stream coded with `props`.
uint8_t PropsByte(const CLzmaEncProps& props) { return uint8_t((props.pb * 5 + props.lp) * 9 + props.lc); }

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

// Appends the LZMA stream of data[0, n) to *out, coded with `props`; sets
// the five property bytes it used. False when the encoder fails.
bool AppendStream(const uint8_t* data, size_t n, const CLzmaEncProps& props, PackProgress* progress,
                  std::vector<uint8_t>* out, uint8_t encodedProps[kLzmaPropsSize]) {
  const size_t start = out->size();
  // LZMA never grows data by more than a small fraction.
  const size_t capacity = n + n / 3 + 256;
  out->resize(start + capacity);
  SizeT destLen = capacity;
  SizeT propsSize = kLzmaPropsSize;
  ProgressRelay relay{{&RelayProgress}, progress};
  const SRes result = LzmaEncode(out->data() + start, &destLen, data, n, &props, encodedProps, &propsSize, 0,
                                 progress ? &relay.callback : nullptr, &LzmaSdkAllocator(), &LzmaSdkAllocator());
  if (result != SZ_OK || propsSize != kLzmaPropsSize) return false;
  out->resize(start + destLen);
  return true;
}

// Appends the (code) stream of data[0, n): as slices packed at once when the
// settings ask for more than one and the stream is large enough, else as one
// stream. Sets the five property bytes it used and, for slices, the filter
// byte's flag. False when the encoder fails.
bool AppendCodeStream(const uint8_t* data, size_t n, const LzmaPackSettings& settings, std::vector<uint8_t>* block,
                      uint8_t encodedProps[kLzmaPropsSize]) {
  const CLzmaEncProps props = PropsFor(settings.level, n, &settings);
  const std::vector<uint32_t> plan = LzmaSlicePlan(n, settings.slices, settings.minSliceBytes);
  std::vector<std::vector<uint8_t>> streams;
  if (plan.size() < 2 || !EncodeLzmaSlices(data, plan, props, settings.progress, &streams)) {
    return AppendStream(data, n, props, settings.progress, block, encodedProps);
  }
  encodedProps[0] = PropsByte(props);
  StoreLe32(encodedProps + 1, props.dictSize);
  (*block)[kLzmaFilterOffset] |= kLzmaSlicedFlag;
  PutLe32(block, static_cast<uint32_t>(plan.size()));
  for (size_t i = 0; i < plan.size(); ++i) {
    PutLe32(block, plan[i]);
    PutLe32(block, static_cast<uint32_t>(streams[i].size()));
  }
  for (const std::vector<uint8_t>& stream : streams) block->insert(block->end(), stream.begin(), stream.end());
  return true;
}

// A field stream's sizes, properties and stream. Fields are 4-byte numbers,
// high byte first: no literal context (lc 0), positions of 4-byte steps.
bool AppendFieldStream(const std::vector<uint8_t>& fields, int level, std::vector<uint8_t>* head,
                       std::vector<uint8_t>* streams) {
  CLzmaEncProps props = PropsFor(level, fields.size());
  props.lc = 0;
  props.lp = 2;
  props.pb = 2;
  uint8_t encodedProps[kLzmaPropsSize] = {PropsByte(props)};
  const size_t before = streams->size();
  if (!fields.empty() && !AppendStream(fields.data(), fields.size(), props, nullptr, streams, encodedProps)) {
    return false;
  }
  PutLe32(head, static_cast<uint32_t>(fields.size()));
  PutLe32(head, static_cast<uint32_t>(streams->size() - before));
  head->push_back(encodedProps[0]);
  return true;
}

// Filters data[0, n) and appends what follows the header to *block: the
// stream, or with kX64Fields the field streams and the code's stream. Fills
// in the header's filter and properties. False when the encoder fails.
bool AppendFilteredStreams(const uint8_t* data, size_t n, BranchFilter filter, const LzmaPackSettings& settings,
                           std::vector<uint8_t>* block) {
  std::vector<uint8_t> copy;
  const uint8_t* coded = data;
  size_t codedSize = n;
  BranchFieldStreams split;
  if (filter == BranchFilter::kX64Fields) {
    SplitBranchFields(data, n, &split);
    // Field streams beyond what a reader holds: the x64 filter in place.
    if (split.targets.size() + split.addresses.size() > kLzmaMaxFieldBytes) filter = BranchFilter::kX64;
  }
  if (filter == BranchFilter::kX64Fields) {
    std::vector<uint8_t> head, streams;
    if (!AppendFieldStream(split.targets, settings.level, &head, &streams) ||
        !AppendFieldStream(split.addresses, settings.level, &head, &streams)) {
      return false;
    }
    block->insert(block->end(), head.begin(), head.end());
    block->insert(block->end(), streams.begin(), streams.end());
    coded = split.code.data();
    codedSize = split.code.size();
  } else if (filter != BranchFilter::kNone) {
    copy.assign(data, data + n);
    EncodeBranches(copy.data(), n, 0, filter, true);
    coded = copy.data();
  }
  (*block)[kLzmaFilterOffset] = static_cast<uint8_t>(filter);
  uint8_t encodedProps[kLzmaPropsSize];
  if (!AppendCodeStream(coded, codedSize, settings, block, encodedProps)) return false;
  std::memcpy(block->data() + kLzmaPropsOffset, encodedProps, kLzmaPropsSize);
  return true;
}

std::vector<uint8_t> Header(uint8_t magic1, const uint8_t* original, size_t n) {
  std::vector<uint8_t> block = {kLzmaBlockMagic0, magic1};
  PutLe32(&block, static_cast<uint32_t>(n));
  PutLe32(&block, BlockChecksum(original, n));
  block.resize(kLzmaBlockHeaderSize);  // properties and filter: filled in after encoding
  return block;
}

}  // namespace

std::vector<uint32_t> LzmaSlicePlan(uint64_t size, unsigned slices, uint32_t minSliceBytes) {
  uint64_t count = std::min<uint64_t>(std::max(slices, 1u), kLzmaMaxSlices);
  count = std::min<uint64_t>(count, size / std::max<uint32_t>(minSliceBytes, kLzmaSliceAlign));
  if (count < 2 || size > 0xFFFFFFFFu) return {static_cast<uint32_t>(size)};
  const uint32_t each = static_cast<uint32_t>(size / count / kLzmaSliceAlign * kLzmaSliceAlign);
  std::vector<uint32_t> plan(static_cast<size_t>(count), each);
  plan.back() = static_cast<uint32_t>(size - each * (count - 1));
  return plan;
}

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
  std::vector<uint8_t> block = Header(kLzmaBlockMagic1, data, n);
  if (!AppendFilteredStreams(data, n, settings.filter, settings, &block)) return {};
  return block;
}

std::vector<uint8_t> PackLzmaGroup(const uint8_t* data, size_t n, const std::vector<uint32_t>& memberSizes,
                                   const LzmaPackSettings& settings) {
  uint64_t total = 0;
  for (uint32_t size : memberSizes) total += size;
  if (n == 0 || total != n || n > 0xFFFFFFFFu || memberSizes.size() > 0xFFFFFFFFu) return {};
  std::vector<uint8_t> block = Header(kLzmaGroupMagic1, data, n);
  PutLe32(&block, static_cast<uint32_t>(memberSizes.size()));
  size_t at = 0;
  for (uint32_t size : memberSizes) {
    PutLe32(&block, BlockChecksum(data + at, size));
    at += size;
  }
  if (!AppendFilteredStreams(data, n, settings.filter, settings, &block)) return {};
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
      return BranchFilter::kX64Fields;
    }
  }
  return BranchFilter::kX86;
}

}  // namespace qv
