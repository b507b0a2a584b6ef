#include "package/lzma_stream_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/little_endian.h"
#include "lzma_sdk/LzmaDec.h"
#include "package/branch_filter.h"
#include "package/lzma_sdk_alloc.h"

namespace qv {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Reads of at least this many bytes go straight into the caller's area; a
// form needs at most 7 bytes of room, so the merger always makes progress.
constexpr size_t kDirectReadMin = 64;

}  // namespace

// The SDK's decoder can restart its coder while it keeps its window and
// position; LzmaDec.c defines the function without declaring it.
extern "C" void LzmaDec_InitDicAndState(CLzmaDec* p, Bool initDic, Bool initState);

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
  fields_.reset();
  code_.reset();
  failed_ = true;
}

bool LzmaStreamDecoder::Begin(const LzmaBlockHeader& header, StreamInput& input, uint64_t storedBytes) {
  End();
  coder_.reset(new (std::nothrow) Coder);
  in_.reset(new (std::nothrow) uint8_t[kBufferSize]);
  out_.reset(new (std::nothrow) uint8_t[kBufferSize]);
  if (!coder_ || !in_ || !out_) return false;
  input_ = &input;
  inputLeft_ = storedBytes;
  filter_ = header.filter;
  unpackedSize_ = header.unpackedSize;
  codedSize_ = header.unpackedSize;
  decoded_ = 0;
  filterPosition_ = 0;
  inPos_ = inEnd_ = 0;
  outPos_ = outFinal_ = outEnd_ = 0;
  codePos_ = codeEnd_ = 0;
  if (filter_ == BranchFilter::kX64Fields) {
    uint32_t fieldBytes = 0;
    code_.reset(new (std::nothrow) uint8_t[kBufferSize]);
    if (!code_ || !ReadFieldStreams(&fieldBytes)) return false;
    codedSize_ = unpackedSize_ - fieldBytes;
  }
  if (header.sliced) {
    if (!ReadSliceTable()) return false;
  } else {
    sliceCount_ = 1;
    slices_[0] = Slice{codedSize_, inputLeft_};
  }
  sliceIndex_ = 0;
  sliceOutLeft_ = slices_[0].unpacked;
  sliceInLeft_ = slices_[0].packed;
  LzmaDec_Construct(&coder_->state);
  // The window never needs to be larger than what the stream unpacks to.
  uint8_t props[kLzmaPropsSize];
  std::memcpy(props, header.props, kLzmaPropsSize);
  const uint32_t window = std::max(kLzmaMinDictionary, std::min(header.dictionarySize, codedSize_));
  props[1] = uint8_t(window);
  props[2] = uint8_t(window >> 8);
  props[3] = uint8_t(window >> 16);
  props[4] = uint8_t(window >> 24);
  if (LzmaDec_Allocate(&coder_->state, props, kLzmaPropsSize, &LzmaSdkAllocator()) != SZ_OK) return false;
  coder_->allocated = true;
  LzmaDec_Init(&coder_->state);
  failed_ = false;
  return true;
}

size_t LzmaStreamDecoder::Pull(uint8_t* buffer, size_t size) {
  if (size > inputLeft_) size = static_cast<size_t>(inputLeft_);
  const size_t n = size > 0 ? input_->Read(buffer, size) : 0;
  inputLeft_ -= std::min<uint64_t>(n, inputLeft_);
  return n;
}

bool LzmaStreamDecoder::ReadInput(uint8_t* buffer, size_t size) {
  while (size > 0) {
    const size_t n = Pull(buffer, size);
    if (n == 0) return false;
    buffer += n;
    size -= n;
  }
  return true;
}

// The two field streams are held whole: each is decoded straight into its
// part of fields_, which is its own window.
bool LzmaStreamDecoder::ReadFieldStreams(uint32_t* fieldBytes) {
  uint8_t head[kLzmaFieldHeaderSize];
  if (!ReadInput(head, sizeof head)) return false;
  const uint32_t targets = LoadLe32(head), targetsStored = LoadLe32(head + 4);
  const uint32_t addresses = LoadLe32(head + 9), addressesStored = LoadLe32(head + 13);
  const uint64_t total = uint64_t(targets) + addresses;
  if (targets % 4 != 0 || addresses % 4 != 0 || total > kLzmaMaxFieldBytes || total > unpackedSize_) return false;
  if (total > 0) {
    fields_.reset(new (std::nothrow) uint8_t[total]);
    if (!fields_) return false;
  }
  if (!DecodeFieldStream(fields_.get(), targets, targetsStored, head[8]) ||
      !DecodeFieldStream(fields_.get() + targets, addresses, addressesStored, head[17])) {
    return false;
  }
  merger_.Begin(unpackedSize_, fields_.get(), targets, fields_.get() + targets, addresses);
  *fieldBytes = static_cast<uint32_t>(total);
  return true;
}

bool LzmaStreamDecoder::DecodeFieldStream(uint8_t* out, uint32_t size, uint32_t stored, uint8_t propsByte) {
  if (!LzmaPropsByteInBounds(propsByte)) return false;
  const uint8_t props[kLzmaPropsSize] = {propsByte, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                                         uint8_t(size >> 24)};
  CLzmaDec state;
  LzmaDec_Construct(&state);
  if (LzmaDec_AllocateProbs(&state, props, kLzmaPropsSize, &LzmaSdkAllocator()) != SZ_OK) return false;
  state.dic = out;
  state.dicBufSize = size;
  LzmaDec_Init(&state);
  // Every stored byte is read, so that the next stream starts where it
  // should; decoding stops once the stream's size is reached.
  bool sound = true;
  for (uint32_t left = stored; sound && left > 0;) {
    const size_t n = std::min<size_t>(left, kBufferSize);
    sound = ReadInput(in_.get(), n);
    left -= static_cast<uint32_t>(n);
    SizeT inLen = n;
    ELzmaStatus status;
    if (sound && state.dicPos < size &&
        LzmaDec_DecodeToDic(&state, size, in_.get(), &inLen, LZMA_FINISH_ANY, &status) != SZ_OK) {
      sound = false;
    }
  }
  sound = sound && state.dicPos == size;
  LzmaDec_FreeProbs(&state, &LzmaSdkAllocator());
  return sound;
}

// The table is checked whole before any slice is decoded: its sizes must
// add up to the stream's and lie within the stored bytes.
bool LzmaStreamDecoder::ReadSliceTable() {
  uint8_t count[4];
  if (!ReadInput(count, sizeof count)) return false;
  sliceCount_ = LoadLe32(count);
  if (sliceCount_ < 2 || sliceCount_ > kLzmaMaxSlices) return false;
  uint8_t table[kLzmaMaxSlices * kLzmaSliceEntrySize];
  if (!ReadInput(table, sliceCount_ * kLzmaSliceEntrySize)) return false;
  uint64_t unpacked = 0, packed = 0;
  for (uint32_t i = 0; i < sliceCount_; ++i) {
    Slice& slice = slices_[i];
    slice.unpacked = LoadLe32(table + i * kLzmaSliceEntrySize);
    slice.packed = LoadLe32(table + i * kLzmaSliceEntrySize + 4);
    const bool last = i + 1 == sliceCount_;
    if (slice.unpacked == 0 || (!last && slice.unpacked % kLzmaSliceAlign != 0) || slice.packed < kLzmaMinSlicePacked) {
      return false;
    }
    unpacked += slice.unpacked;
    packed += slice.packed;
  }
  return unpacked == codedSize_ && packed <= inputLeft_;
}

// Leaves the current slice's remaining stored bytes behind (the end of its
// range coder's output, which the decoder need not read) and restarts the
// coder for the next slice, keeping the window and the position.
bool LzmaStreamDecoder::NextSlice() {
  if (sliceIndex_ + 1 >= sliceCount_) return false;
  inPos_ = inEnd_ = 0;
  while (sliceInLeft_ > 0) {
    const size_t n = Pull(in_.get(), static_cast<size_t>(std::min<uint64_t>(sliceInLeft_, kBufferSize)));
    if (n == 0) return false;
    sliceInLeft_ -= n;
  }
  ++sliceIndex_;
  sliceOutLeft_ = slices_[sliceIndex_].unpacked;
  sliceInLeft_ = slices_[sliceIndex_].packed;
  LzmaDec_InitDicAndState(&coder_->state, False, True);
  return true;
}

bool LzmaStreamDecoder::AtEnd() const {
  if (failed_ || decoded_ != codedSize_ || outPos_ != outEnd_) return false;
  return filter_ != BranchFilter::kX64Fields || (codePos_ == codeEnd_ && merger_.Finished());
}

// Up to `capacity` further bytes from the coder; false when the stream is
// damaged or ends early.
bool LzmaStreamDecoder::Decode(uint8_t* out, size_t capacity, size_t* produced) {
  *produced = 0;
  while (*produced == 0) {
    // A slice's input is handed to the coder only up to the slice's end.
    if (sliceOutLeft_ == 0 && !NextSlice()) return false;
    if (inPos_ == inEnd_) {
      inPos_ = 0;
      inEnd_ = Pull(in_.get(), static_cast<size_t>(std::min<uint64_t>(sliceInLeft_, kBufferSize)));
      sliceInLeft_ -= inEnd_;
    }
    SizeT outLen = std::min<size_t>(capacity, sliceOutLeft_);
    SizeT inLen = inEnd_ - inPos_;
    ELzmaStatus status;
    const SRes result =
        LzmaDec_DecodeToBuf(&coder_->state, out, &outLen, in_.get() + inPos_, &inLen, LZMA_FINISH_ANY, &status);
    if (result != SZ_OK) return false;
    inPos_ += inLen;
    *produced = outLen;
    sliceOutLeft_ -= static_cast<uint32_t>(outLen);
    // No output from all the input there was: the stream ended too early
    // (or ended with a mark before its size was reached).
    if (outLen == 0 && (inEnd_ == 0 || status == LZMA_STATUS_FINISHED_WITH_MARK)) return false;
    if (outLen == 0 && inLen == 0 && inPos_ != inEnd_) return false;
  }
  decoded_ += static_cast<uint32_t>(*produced);
  return true;
}

bool LzmaStreamDecoder::Refill() { return filter_ == BranchFilter::kX64Fields ? RefillMerged() : RefillFiltered(); }

bool LzmaStreamDecoder::RefillFiltered() {
  // Keep the filter's unfinished tail in front of the new bytes.
  const size_t tail = outEnd_ - outFinal_;
  std::memmove(out_.get(), out_.get() + outFinal_, tail);
  filterPosition_ += static_cast<uint32_t>(outFinal_);
  outPos_ = outFinal_ = 0;
  outEnd_ = tail;
  if (decoded_ == codedSize_) return false;  // nothing more to decode
  size_t produced = 0;
  if (!Decode(out_.get() + tail, kBufferSize - tail, &produced)) return false;
  outEnd_ = tail + produced;
  const bool last = decoded_ == codedSize_;
  outFinal_ = DecodeBranches(out_.get(), outEnd_, filterPosition_, filter_, last);
  return true;
}

bool LzmaStreamDecoder::RefillMerged() {
  outPos_ = outFinal_ = outEnd_ = 0;
  size_t made = 0;
  if (!MergeInto(out_.get(), kBufferSize, &made)) return false;
  outFinal_ = outEnd_ = made;
  return true;
}

bool LzmaStreamDecoder::MergeInto(uint8_t* out, size_t capacity, size_t* made) {
  for (;;) {
    const bool codeComplete = decoded_ == codedSize_;
    size_t used = 0;
    if (!merger_.Merge(code_.get() + codePos_, codeEnd_ - codePos_, codeComplete, out, capacity, &used, made)) {
      return false;
    }
    codePos_ += used;
    if (*made > 0) return true;
    if (codeComplete) return false;  // nothing more to make
    // The merger waits for more code: keep the unused tail, decode behind it.
    const size_t tail = codeEnd_ - codePos_;
    std::memmove(code_.get(), code_.get() + codePos_, tail);
    codePos_ = 0;
    codeEnd_ = tail;
    size_t produced = 0;
    if (!Decode(code_.get() + tail, kBufferSize - tail, &produced)) return false;
    codeEnd_ = tail + produced;
  }
}

bool LzmaStreamDecoder::Read(uint8_t* out, size_t size) {
  while (size > 0) {
    if (failed_) return false;
    if (outPos_ == outFinal_ && size >= kDirectReadMin &&
        (filter_ == BranchFilter::kX64Fields || filter_ == BranchFilter::kNone)) {
      // A large read of a merged or unfiltered stream is made straight into
      // the caller's area, without a copy through the buffer.
      size_t made = 0;
      const bool sound = filter_ == BranchFilter::kNone ? decoded_ < codedSize_ && Decode(out, size, &made)
                                                        : MergeInto(out, size, &made);
      if (!sound) {
        failed_ = true;
        return false;
      }
      out += made;
      size -= made;
      continue;
    }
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
