// The package directory reader on arbitrary bytes: as a whole package file
// (trailer, plain or packed directory, layout check) and as directory bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "package/package_format.h"
#include "package/package_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<qv::PackageEntry> entries;
  qv::ParseDirectory(data, size, false, &entries);
  qv::ParseDirectory(data, size, true, &entries);

  // A packed directory may declare up to 2 GiB; the reader allocates what is
  // declared (failing cleanly when it cannot), which would only trip the
  // fuzzer's memory limit. Large declarations are covered by the unit tests.
  if (size >= qv::kTrailerSize) {
    qv::PackageTrailer trailer;
    if (qv::DecodeTrailer(data + size - qv::kTrailerSize, &trailer) &&
        trailer.directoryUnpackedSize > (64u << 20)) {
      return 0;
    }
  }
  qv::MemoryPackageSource source(data, size);
  qv::PackageDirectory directory;
  if (qv::ReadPackageDirectory(source, &directory) == qv::PackageStatus::kOk) {
    // Whatever the reader accepts must describe stored bytes inside the input.
    uint64_t end = directory.dataStart;
    for (const qv::PackageEntry& entry : directory.entries) end += qv::StoredSize(entry);
    if (end > size) __builtin_trap();
  }
  return 0;
}
