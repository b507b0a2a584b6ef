#include "package/signed_file.h"

#include <cstring>

#include "package/package_format.h"

namespace qv {
namespace {

// DOS header: "MZ" at 0, the offset of the PE signature at 0x3C.
constexpr size_t kDosHeaderSize = 0x40;
constexpr size_t kPeOffsetField = 0x3C;
// "PE\0\0", then the COFF file header (20 bytes), then the optional header.
constexpr size_t kCoffHeaderOffset = 4;
constexpr size_t kSectionCountField = kCoffHeaderOffset + 2;
constexpr size_t kOptionalHeaderSizeField = kCoffHeaderOffset + 16;
constexpr size_t kOptionalHeaderOffset = kCoffHeaderOffset + 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
// Within the optional header: the directory count and the first directory.
constexpr size_t kDirectoryCountPe32 = 92;
constexpr size_t kDirectoriesPe32 = 96;
constexpr size_t kDirectoryCountPe32Plus = 108;
constexpr size_t kDirectoriesPe32Plus = 112;
constexpr uint32_t kSecurityDirectory = 4;
constexpr size_t kDirectoryEntrySize = 8;
// The longest stretch read at the PE signature: up to the end of the security
// entry of a PE32+ header.
constexpr size_t kPeHeadRead =
    kOptionalHeaderOffset + kDirectoriesPe32Plus + (kSecurityDirectory + 1) * kDirectoryEntrySize;
// A certificate table holds at least one WIN_CERTIFICATE header (length,
// revision, type).
constexpr uint32_t kMinCertificateTableSize = 8;
// The signing tool aligns the table to 8 bytes with zero bytes before it.
constexpr int64_t kMaxAlignmentPadding = 7;

struct PeHeaders {
  uint64_t headersEnd = 0;  // end of the section table
  uint32_t securityOffset = 0;
  uint32_t securitySize = 0;
};

// False when `source` does not start with PE headers that hold a security
// entry; every field read is checked against the bytes actually read.
bool ReadPeHeaders(PackageSource& source, int64_t fileSize, PeHeaders* out) {
  if (fileSize < static_cast<int64_t>(kDosHeaderSize)) return false;
  uint8_t dos[kDosHeaderSize];
  if (!source.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  const uint64_t peOffset = LoadLe32(dos + kPeOffsetField);
  if (peOffset >= static_cast<uint64_t>(fileSize)) return false;

  uint8_t head[kPeHeadRead];
  const uint64_t available = static_cast<uint64_t>(fileSize) - peOffset;
  const size_t length = available < sizeof head ? static_cast<size_t>(available) : sizeof head;
  if (length < kOptionalHeaderOffset + 2) return false;
  if (!source.ReadAt(static_cast<int64_t>(peOffset), head, length)) return false;
  if (std::memcmp(head, "PE\0\0", 4) != 0) return false;

  const uint16_t magic = LoadLe16(head + kOptionalHeaderOffset);
  size_t countField = 0, directories = 0;
  if (magic == kMagicPe32) {
    countField = kDirectoryCountPe32;
    directories = kDirectoriesPe32;
  } else if (magic == kMagicPe32Plus) {
    countField = kDirectoryCountPe32Plus;
    directories = kDirectoriesPe32Plus;
  } else {
    return false;
  }
  const size_t securityEntry = directories + kSecurityDirectory * kDirectoryEntrySize;
  const size_t needed = securityEntry + kDirectoryEntrySize;  // within the optional header
  const uint16_t optionalSize = LoadLe16(head + kOptionalHeaderSizeField);
  if (optionalSize < needed || length < kOptionalHeaderOffset + needed) return false;
  const uint8_t* optional = head + kOptionalHeaderOffset;
  if (LoadLe32(optional + countField) <= kSecurityDirectory) return false;

  out->headersEnd = peOffset + kOptionalHeaderOffset + optionalSize +
                    uint64_t(LoadLe16(head + kSectionCountField)) * kSectionHeaderSize;
  out->securityOffset = LoadLe32(optional + securityEntry);
  out->securitySize = LoadLe32(optional + securityEntry + 4);
  return true;
}

uint64_t RoundUpTo8(uint64_t value) { return (value + 7) & ~uint64_t(7); }

// The certificate table of `source`, with the headers it was found by.
CertificateTable InspectCertificateTable(PackageSource& source, PeHeaders* headers) {
  CertificateTable table;
  const int64_t fileSize = source.Size();
  PeHeaders& pe = *headers;
  if (fileSize <= 0 || !ReadPeHeaders(source, fileSize, &pe)) return table;
  table.offset = pe.securityOffset;
  table.size = pe.securitySize;
  if (pe.securityOffset == 0 && pe.securitySize == 0) {
    table.state = CertificateTableState::kAbsent;
    return table;
  }
  // Both fields are 32-bit, so their sum cannot overflow 64 bits.
  const uint64_t size = static_cast<uint64_t>(fileSize);
  const uint64_t tableEnd = uint64_t(pe.securityOffset) + pe.securitySize;
  if (pe.securitySize < kMinCertificateTableSize || pe.securityOffset < pe.headersEnd || tableEnd > size) {
    table.state = CertificateTableState::kInvalid;
  } else if (tableEnd == size || uint64_t(pe.securityOffset) + RoundUpTo8(pe.securitySize) == size) {
    table.state = CertificateTableState::kAtEnd;
  } else {
    table.state = CertificateTableState::kNotAtEnd;
  }
  return table;
}

}  // namespace

CertificateTable ReadCertificateTable(PackageSource& source) {
  PeHeaders pe;
  return InspectCertificateTable(source, &pe);
}

int64_t FindSignedPackageEnd(PackageSource& source) {
  PeHeaders pe;
  if (InspectCertificateTable(source, &pe).state != CertificateTableState::kAtEnd) return -1;

  // The trailer and its padding lie after the headers and before the table.
  const int64_t tableOffset = pe.securityOffset;
  const int64_t lowest = static_cast<int64_t>(pe.headersEnd);
  const int64_t span = static_cast<int64_t>(kTrailerSize) + kMaxAlignmentPadding;
  const int64_t start = tableOffset - lowest > span ? tableOffset - span : lowest;
  const size_t length = static_cast<size_t>(tableOffset - start);
  uint8_t tail[kTrailerSize + kMaxAlignmentPadding];
  if (length < kTrailerSize || !source.ReadAt(start, tail, length)) return -1;

  // The trailer's last byte ("k" or "G") is not zero, so the zero run before the
  // table is exactly the padding.
  size_t padding = 0;
  while (padding < length && tail[length - 1 - padding] == 0) {
    if (++padding > static_cast<size_t>(kMaxAlignmentPadding)) return -1;
  }
  const size_t trailerEnd = length - padding;
  if (trailerEnd < kTrailerSize) return -1;
  if (!IsPackageMagic(tail + trailerEnd - 4, nullptr)) return -1;
  return start + static_cast<int64_t>(trailerEnd);
}

const char* DescribeCertificateTableState(CertificateTableState state) {
  switch (state) {
    case CertificateTableState::kNotAProgram: return "not a Windows program";
    case CertificateTableState::kAbsent: return "no certificate table";
    case CertificateTableState::kAtEnd: return "a certificate table at the end of the file";
    case CertificateTableState::kNotAtEnd: return "a certificate table that does not end the file";
    case CertificateTableState::kInvalid: return "a certificate table entry that points outside the file or into its headers";
  }
  return "unknown";
}

}  // namespace qv
