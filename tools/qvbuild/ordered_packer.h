#pragma once
// Packs files on several threads and hands the results to the caller in their
// original order, so that the package is written front to back while the
// cores pack ahead. At most `threads + 1` files are read or packed ahead of
// the writer, which bounds the memory to a few files at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "package/block_packer.h"
#include "package/package_writer.h"

namespace qv::build {

struct PackJob {
  std::filesystem::path path;
  uint64_t size = 0;        // as scanned; a file that changed meanwhile is refused
  bool tryPacking = true;   // false: stored as it is (already packed data)
  // Not null: these bytes go in instead of the file's (a file the builder
  // has read already, or changed for the package only).
  std::shared_ptr<const std::vector<uint8_t>> contents;
  // Not empty: a solid group of these files, packed as one LZMA stream
  // (`path` is unused and `size` is the members' sizes added up).
  std::vector<PackJob> members;
};

// What a job became. A file: `stored`. A group: `stored` holds its "QG" block
// and `groupBlock` is true; when one stream does not pay, the members come
// one by one in `members` instead, each stored as a file would be.
struct PackedJob {
  StoredContents stored;
  bool groupBlock = false;
  std::vector<StoredContents> members;
};

// Calls `consume(index, packed)` on the calling thread for every job in order;
// stops at the first failure (a file that cannot be read, or `consume`
// returning false) and then returns false with `error` set. With the LZMA
// method each file's branch filter is chosen from its name and contents.
// `bytesDone`, when given, is told from the packing threads how many more
// bytes of the files have been packed, also while one file is being packed.
// `begun`, when given, is told from the packing threads the index of each job
// as its packing begins.
bool PackInOrder(const std::vector<PackJob>& jobs, unsigned threads, const PackOptions& options,
                 const std::function<bool(size_t, PackedJob&)>& consume, std::string* error,
                 const std::function<void(uint64_t)>& bytesDone = nullptr,
                 const std::function<void(size_t)>& begun = nullptr);

// Reads a whole file; false with a message when it cannot be read or its size
// is not `expectedSize`.
bool ReadWholeFile(const std::filesystem::path& path, uint64_t expectedSize, std::vector<uint8_t>* bytes,
                   std::string* error);

}  // namespace qv::build
