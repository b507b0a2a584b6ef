// The x64 branch filter with its fields kept apart. Like the x64 variant of
// branch_filter.h it finds calls, jumps and RIP-relative operands, but it
// takes their 32-bit fields out of the code into two streams of their own:
// "targets" (E8/E9 call and jump targets made absolute, and the displacements
// of 0F 80..8F conditional jumps as they are) and "addresses" (RIP-relative
// displacements made absolute). Each field goes in big-endian, the high bytes
// first, so that the coder sees the bytes that repeat before those that do
// not. Without the fields in its way the code itself matches much better,
// and the fields, side by side, pack far smaller than spread through it.
//
// The forms, at a position p of the unfiltered stream of n bytes; a form is
// taken only when all of it lies within the stream (n - p >= its size):
//
//   bytes                           field     kind        conversion
//   E8 / E9, rel32                  p + 1     targets     as the x86 filter: made absolute
//                                                         (+ p + 5) when its top byte is
//                                                         00 or FF, modulo 2^25
//   0F 80..8F, rel32                p + 2     targets     none
//   FF 15 / FF 25, disp32           p + 2     addresses   + (p + 6), modulo 2^32
//   48 / 4C, op, ModRM, disp32      p + 3     addresses   + (p + 7), modulo 2^32
//
// where op is an opcode of kRipOpcodes (branch_forms.h) and ModRM is a
// RIP-relative one (mod 00, r/m 101). A form is passed over whole; the bytes
// before its field decide it, and none of them can lie inside a later form's
// field, so a reader that sees only the code stream decides exactly as the
// writer did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct BranchFieldStreams {
  std::vector<uint8_t> code;       // every byte that is not a field, in order
  std::vector<uint8_t> targets;    // 4 bytes a field
  std::vector<uint8_t> addresses;  // 4 bytes a field
};

// The builder's side: data[0, n) split into the three streams.
void SplitBranchFields(const uint8_t* data, size_t n, BranchFieldStreams* out);

// The reader's side: the unfiltered stream rebuilt from its code, piece by
// piece, with the fields (held whole in memory) put back where they belong.
class BranchFieldMerger {
 public:
  // Starts a stream of `size` unfiltered bytes; the field streams stay the
  // caller's and must outlive the merger's use.
  void Begin(uint32_t size, const uint8_t* targets, size_t targetsSize, const uint8_t* addresses, size_t addressesSize);

  // Rebuilds from code[0, codeSize) into out[0, outCapacity). `codeEnd` says
  // that no code follows these bytes. Sets how many code bytes were used and
  // how many bytes were made; an unused tail (at most a form's first few
  // bytes, when more code is to come, or when `out` is nearly full) is handed
  // in again with the next code. False when the streams do not fit together:
  // a field is missing, or the code runs past the stream's size.
  bool Merge(const uint8_t* code, size_t codeSize, bool codeEnd, uint8_t* out, size_t outCapacity, size_t* codeUsed,
             size_t* made);

  // True when the whole stream is made and every field was used.
  bool Finished() const;

 private:
  struct FieldCursor {
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;
  };
  // Writes the form's first `head` bytes and its field, taken from its stream
  // and made relative again; false when the stream has no field left.
  bool PutForm(uint8_t head, bool address, bool callTarget, const uint8_t* code, uint8_t* out, uint32_t formEnd);

  uint32_t size_ = 0;
  uint32_t position_ = 0;  // unfiltered bytes made so far
  FieldCursor targets_, addresses_;
};

}  // namespace qv
