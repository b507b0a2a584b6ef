// The branch filter for program code. Relative call and jump targets of x86
// code (E8, E9 followed by a 32-bit displacement) differ at every call site
// even when they name the same function; made absolute (displacement plus
// the position after the instruction) they repeat, and the coder finds them.
// The x64 variant also converts RIP-relative operands: the 32-bit
// displacement of FF 15 / FF 25 (call and jump through a pointer) and of
// REX.W mov, lea and friends with ModRM mod 00, rm 101.
//
// Rules that make the filter exactly reversible, decoded front to back:
// - every position that starts a form (E8/E9; FF 15/25; 48 or 4C, an opcode
//   of the list, ModRM xx000101) is passed over with its whole instruction,
//   converted or not, so the bytes that decide where a form starts are never
//   inside a displacement that the filter changes;
// - an E8/E9 displacement is converted only when it lies within +-16 MiB
//   (its top byte 00 or FF), modulo 2^25, so that the result lies in the same
//   range and the decoder's test sees the same answer;
// - a RIP-relative displacement is always converted, modulo 2^32.
// Positions count from the first byte of the filtered stream (a file, or a
// solid group's whole stream).
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/lzma_block_format.h"

namespace qv {

// The longest form: REX, opcode, ModRM, 32-bit displacement.
constexpr size_t kBranchFormMaxSize = 7;

// Converts data[0, size) in place (kX86 and kX64; any other filter leaves
// the data as it is); `position` is the stream offset of data[0].
// With `last` false, the filter stops before a form that might reach beyond
// `size`: it returns how many leading bytes are final, and the next call
// starts with the bytes from there (at position + the returned count). With
// `last` true every byte is final and the result is `size`. Cutting a stream
// into calls this way gives the same bytes as one call over all of it.
size_t EncodeBranches(uint8_t* data, size_t size, uint32_t position, BranchFilter filter, bool last);
size_t DecodeBranches(uint8_t* data, size_t size, uint32_t position, BranchFilter filter, bool last);

}  // namespace qv
