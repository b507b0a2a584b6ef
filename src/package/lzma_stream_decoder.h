// Decoding an LZMA block's stream piece by piece, for files and solid groups
// too large to hold: the memory is the coder's window (the block's
// dictionary, or its unpacked size when that is smaller), its probability
// tables and a few 64 KiB buffers, whatever the size of the stream; with the
// filter kX64Fields also the two field streams (at most kLzmaMaxFieldBytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "package/branch_fields.h"
#include "package/lzma_block_format.h"

namespace qv {

// Where the stream's stored bytes come from, front to back.
class StreamInput {
 public:
  virtual ~StreamInput() = default;
  // Up to `size` further bytes; 0 when there are none (or they cannot be read).
  virtual size_t Read(uint8_t* buffer, size_t size) = 0;
};

// Stored bytes in memory, handed out at most `piece` bytes a read (tests and
// the fuzzer cut streams this way, as a file read in pieces would).
class MemoryStreamInput : public StreamInput {
 public:
  MemoryStreamInput(const uint8_t* data, size_t size, size_t piece = SIZE_MAX)
      : data_(data), size_(size), piece_(piece) {}
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t piece_;
};

class LzmaStreamDecoder {
 public:
  LzmaStreamDecoder();
  ~LzmaStreamDecoder();
  LzmaStreamDecoder(const LzmaStreamDecoder&) = delete;
  LzmaStreamDecoder& operator=(const LzmaStreamDecoder&) = delete;

  // Starts the stream of a block whose header has been read; `input` yields
  // the bytes from header.streamOffset on, `storedBytes` of them (no more is
  // read). False when the window cannot be allocated, or the block's field
  // streams or slice table are damaged.
  bool Begin(const LzmaBlockHeader& header, StreamInput& input, uint64_t storedBytes);
  // Exactly `size` further unpacked (and unfiltered) bytes; false when the
  // stream is damaged or ends early, or more is asked than the block holds.
  // After a failure every later call fails too.
  bool Read(uint8_t* out, size_t size);
  // True when every unpacked byte has been read.
  bool AtEnd() const;
  // Frees the window.
  void End();

 private:
  size_t Pull(uint8_t* buffer, size_t size);
  bool ReadInput(uint8_t* buffer, size_t size);
  bool ReadSliceTable();
  bool NextSlice();
  bool ReadFieldStreams(uint32_t* fieldBytes);
  bool DecodeFieldStream(uint8_t* out, uint32_t size, uint32_t stored, uint8_t props);
  bool Decode(uint8_t* out, size_t capacity, size_t* produced);
  bool Refill();
  bool RefillFiltered();
  bool RefillMerged();
  bool MergeInto(uint8_t* out, size_t capacity, size_t* made);

  struct Coder;
  std::unique_ptr<Coder> coder_;
  StreamInput* input_ = nullptr;
  uint64_t inputLeft_ = 0;  // stored bytes not yet taken from input_
  // The (code) stream's slices; an unsliced block is one slice that may take
  // all the stored bytes.
  struct Slice {
    uint32_t unpacked;
    uint64_t packed;
  };
  Slice slices_[kLzmaMaxSlices] = {};
  uint32_t sliceCount_ = 0, sliceIndex_ = 0;
  uint32_t sliceOutLeft_ = 0;  // unpacked bytes of the current slice not yet produced
  uint64_t sliceInLeft_ = 0;   // packed bytes of the current slice not yet taken from input_
  BranchFilter filter_ = BranchFilter::kNone;
  uint32_t unpackedSize_ = 0;
  uint32_t codedSize_ = 0;       // bytes the coder produces: unpackedSize_ less the fields
  uint32_t decoded_ = 0;         // bytes the coder has produced
  uint32_t filterPosition_ = 0;  // stream position of out_[0]
  bool failed_ = true;
  std::unique_ptr<uint8_t[]> in_, out_;
  size_t inPos_ = 0, inEnd_ = 0;
  size_t outPos_ = 0, outFinal_ = 0, outEnd_ = 0;  // [outPos_, outFinal_) ready; [outFinal_, outEnd_) filter tail
  // kX64Fields: the field streams, and the code not yet merged with them.
  std::unique_ptr<uint8_t[]> fields_, code_;
  size_t codePos_ = 0, codeEnd_ = 0;
  BranchFieldMerger merger_;
};

}  // namespace qv
