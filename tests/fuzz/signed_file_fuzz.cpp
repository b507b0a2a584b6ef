// Finding the package of a signed installer, on arbitrary bytes taken as the
// whole file: the PE headers, the security entry and the bytes before the
// certificate table are all outside input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "package/package_format.h"
#include "package/package_reader.h"
#include "package/signed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::MemoryPackageSource source(data, size);
  const qv::CertificateTable table = qv::ReadCertificateTable(source);
  const int64_t signedEnd = qv::FindSignedPackageEnd(source);
  if (signedEnd >= 0) {
    // A package end is only ever found before a table that ends the file,
    // after a package magic and at most 7 zero bytes.
    if (table.state != qv::CertificateTableState::kAtEnd) __builtin_trap();
    if (signedEnd < static_cast<int64_t>(qv::kTrailerSize) || signedEnd > static_cast<int64_t>(table.offset) ||
        table.offset - signedEnd > 7 || table.offset > size) {
      __builtin_trap();
    }
    if (std::memcmp(data + signedEnd - 4, qv::kPackageMagic, 4) != 0 &&
        std::memcmp(data + signedEnd - 4, qv::kGroupPackageMagic, 4) != 0) {
      __builtin_trap();
    }
    for (int64_t i = signedEnd; i < static_cast<int64_t>(table.offset); ++i) {
      if (data[i] != 0) __builtin_trap();
    }
  }

  const int64_t end = qv::FindPackageEnd(source);
  if (end < 0 || end > static_cast<int64_t>(size)) __builtin_trap();
  // A directory may declare up to 2 GiB, which the reader tries to allocate
  // (and fails cleanly when it cannot); that would only trip the fuzzer's
  // memory limit, so such inputs stop here.
  if (end >= static_cast<int64_t>(qv::kTrailerSize)) {
    qv::PackageTrailer trailer;
    if (qv::DecodeTrailer(data + end - qv::kTrailerSize, &trailer) && trailer.directoryUnpackedSize > (64u << 20)) {
      return 0;
    }
  }
  qv::PackageDirectory directory;
  if (qv::ReadPackageDirectory(source, &directory) == qv::PackageStatus::kOk) {
    uint64_t storedEnd = directory.dataStart;
    for (const qv::PackageEntry& entry : directory.entries) storedEnd += qv::StoredSize(entry);
    if (directory.end != end || storedEnd > static_cast<uint64_t>(end)) __builtin_trap();
  }
  return 0;
}
