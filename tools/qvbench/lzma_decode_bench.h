// The LZMA decoding of a package on its own: every "QZ" and "QG" block of a
// package that the builder made, decoded as the installer decodes it (the
// branch filter undone, each file's checksum checked), from memory into
// memory, so that neither the disk nor the writing of files is timed.
#pragma once

#include <cstdint>
#include <string>

namespace qv::bench {

struct LzmaDecodeFigures {
  uint64_t decodedBytes = 0;  // unpacked bytes of the LZMA blocks in one pass
  uint64_t plainBytes = 0;    // bytes stored as they are (copied, not decoded)
  uint64_t otherBytes = 0;    // unpacked bytes of other blocks ("JC"), not decoded
  size_t files = 0;           // single-file blocks
  size_t groups = 0;          // solid groups
  double cpuSeconds = 0;      // CPU time of one pass: the best of the rounds
  double wallSeconds = 0;     // wall time of that pass
  bool sound = true;          // every block decoded and matched its checksums
  std::string problem;        // when the package cannot be read, or a block is damaged
};

// Decodes all LZMA blocks of the package at `path` repeatedly, in rounds of
// one pass each, until `minSeconds` of CPU time are spent (at least three
// rounds), keeping the fastest pass. False when the package cannot be read.
bool MeasureLzmaDecoding(const std::string& path, double minSeconds, LzmaDecodeFigures* figures);

}  // namespace qv::bench
