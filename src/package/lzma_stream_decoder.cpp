#include "package/lzma_stream_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lzma_sdk/LzmaDec.h"
#include "package/branch_filter.h"
#include "package/lzma_sdk_alloc.h"

namespace qv {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

struct LzmaStreamDecoder::Coder {
  CLzmaDec state;
  bool allocated = false;
};

size_t MemoryStreamInput::Read(uint8_t* buffer, size_t size) {
  const size_t n = std::min({size, size_, piece_});
  if (n > 0) std::memcpy(buffer, data_, n);
  data_ += n;
  size_ -= n;
  return n;
}

LzmaStreamDecoder::LzmaStreamDecoder() = default;

LzmaStreamDecoder::~LzmaStreamDecoder() { End(); }

void LzmaStreamDecoder::End() {
  if (coder_ && coder_->allocated) LzmaDec_Free(&coder_->state, &LzmaSdkAllocator());
  coder_.reset();
  in_.reset();
  out_.reset();
  failed_ = true;
}

bool LzmaStreamDecoder::Begin(const LzmaBlockHeader& header, StreamInput& input) {
  End();
  coder_.reset(new (std::nothrow) Coder);
  in_.reset(new (std::nothrow) uint8_t[kBufferSize]);
  out_.reset(new (std::nothrow) uint8_t[kBufferSize]);
  if (!coder_ || !in_ || !out_) return false;
  LzmaDec_Construct(&coder_->state);
  // The window never needs to be larger than what the stream unpacks to.
  uint8_t props[kLzmaPropsSize];
  std::memcpy(props, header.props, kLzmaPropsSize);
  const uint32_t window = std::max(kLzmaMinDictionary, std::min(header.dictionarySize, header.unpackedSize));
  props[1] = uint8_t(window);
  props[2] = uint8_t(window >> 8);
  props[3] = uint8_t(window >> 16);
  props[4] = uint8_t(window >> 24);
  if (LzmaDec_Allocate(&coder_->state, props, kLzmaPropsSize, &LzmaSdkAllocator()) != SZ_OK) return false;
  coder_->allocated = true;
  LzmaDec_Init(&coder_->state);
  input_ = &input;
  filter_ = header.filter;
  unpackedSize_ = header.unpackedSize;
  decoded_ = 0;
  filterPosition_ = 0;
  inPos_ = inEnd_ = 0;
  outPos_ = outFinal_ = outEnd_ = 0;
  failed_ = false;
  return true;
}

bool LzmaStreamDecoder::AtEnd() const { return !failed_ && decoded_ == unpackedSize_ && outPos_ == outEnd_; }

bool LzmaStreamDecoder::Refill() {
  // Keep the filter's unfinished tail in front of the new bytes.
  const size_t tail = outEnd_ - outFinal_;
  std::memmove(out_.get(), out_.get() + outFinal_, tail);
  filterPosition_ += static_cast<uint32_t>(outFinal_);
  outPos_ = outFinal_ = 0;
  outEnd_ = tail;
  if (decoded_ == unpackedSize_) return false;  // nothing more to decode
  size_t produced = 0;
  while (produced == 0) {
    if (inPos_ == inEnd_) {
      inPos_ = 0;
      inEnd_ = input_->Read(in_.get(), kBufferSize);
    }
    SizeT outLen = std::min<size_t>(kBufferSize - tail, unpackedSize_ - decoded_);
    SizeT inLen = inEnd_ - inPos_;
    ELzmaStatus status;
    const SRes result = LzmaDec_DecodeToBuf(&coder_->state, out_.get() + tail, &outLen, in_.get() + inPos_, &inLen,
                                            LZMA_FINISH_ANY, &status);
    if (result != SZ_OK) return false;
    inPos_ += inLen;
    produced = outLen;
    // No output from all the input there was: the stream ended too early
    // (or ended with a mark before its size was reached).
    if (produced == 0 && (inEnd_ == 0 || status == LZMA_STATUS_FINISHED_WITH_MARK)) return false;
    if (produced == 0 && inLen == 0 && inPos_ != inEnd_) return false;
  }
  decoded_ += static_cast<uint32_t>(produced);
  outEnd_ = tail + produced;
  const bool last = decoded_ == unpackedSize_;
  outFinal_ = DecodeBranches(out_.get(), outEnd_, filterPosition_, filter_, last);
  return true;
}

bool LzmaStreamDecoder::Read(uint8_t* out, size_t size) {
  while (size > 0) {
    if (failed_) return false;
    if (outPos_ == outFinal_ && !Refill()) {
      failed_ = true;
      return false;
    }
    const size_t n = std::min(size, outFinal_ - outPos_);
    std::memcpy(out, out_.get() + outPos_, n);
    outPos_ += n;
    out += n;
    size -= n;
  }
  return true;
}

}  // namespace qv
