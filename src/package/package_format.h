// Packages: the layout shared by the installer (which reads and extracts) and
// the package builder (which writes). Everything about where a package's bytes
// lie lives here; the packed blocks inside it are described in block_format.h.
//
// A package occupies the end of its file:
//
//   file offset 0                                                   file end S
//   +-------------------+------------------------+-----------+---------------+
//   | installer program | data area              | directory | trailer (16)  |
//   | (appended only)   | stored bytes, in order | block (P) |               |
//   +-------------------+------------------------+-----------+---------------+
//                       ^ data start D           ^ S - 16 - P ^ S - 16
//
// In a package appended to the installer, D is the program's length; in a
// stand-alone package ("setup.pck", the ".pkj" file) D is 0. The data area is
// exactly the stored bytes of the entries, back to back, so
// D + (sum of stored sizes) == S - 16 - P in every well-formed package. The
// reader checks this: it is what tells a cut-short or mismatched installer from
// a good one.
//
// Trailer, all fields u32 little-endian:
//
//   offset  size  field
//        0     4  directory unpacked size U
//        4     4  directory packed size P (P == U: the directory is plain bytes;
//                 otherwise it is a packed block that unpacks to U bytes)
//        8     4  data start D (absolute file offset of the first stored byte)
//       12     4  magic: "Pack" (50 61 63 6B) for a package of the original
//                 kinds, "PacG" (50 61 63 47) for one that holds solid groups
//
// Directory (after unpacking), little-endian, no padding:
//
//   u32 entry count, then per entry:
//   +------------------+------+----------+--------+--------+----------+----------+
//   | name ... 00      | kind | unpacked | packed | data   | creation | last     |
//   | single-byte text | u32  | size u32 | size   | offset | FILETIME | write    |
//   | "\" separates    |      |          | u32    | u32    | u64      | FILETIME |
//   +------------------+------+----------+--------+--------+----------+----------+
//     n + 1 bytes        4      4          4        4        8          8
//
//   Each entry takes its name's length plus 33 bytes. Kind 0 is a folder, 1 a
//   file; in a "PacG" package 2 is a solid group and 3 a file in the group
//   before it. Other kinds (and 2 and 3 in a "Pack" package, which other
//   writers may have used for entries of their own) are passed over. The data
//   offset is a record only: the entries' order and stored sizes alone decide
//   where each entry's bytes are.
//
// Stored bytes of a file entry with unpacked size > 0: a packed block ("JC"
// or "QZ", told apart by their first two bytes) when the packed size differs
// from the unpacked size, else the contents themselves. A group entry's
// stored bytes are one "QG" block (lzma_block_format.h) holding the contents
// of the group's files, the kind-3 entries that follow it directly, in their
// order; their unpacked sizes add up to the group's. Folders, empty files,
// files in groups and unknown kinds have no stored bytes.
// docs/package-format.md draws all of this for other readers and writers.
//
// Sizes and offsets are 32-bit and handled as signed numbers by the installer,
// so a package file and each entry stay below 2 GiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/little_endian.h"

namespace qv {

constexpr uint8_t kPackageMagic[4] = {0x50, 0x61, 0x63, 0x6B};       // "Pack"
constexpr uint8_t kGroupPackageMagic[4] = {0x50, 0x61, 0x63, 0x47};  // "PacG"
constexpr size_t kTrailerSize = 16;
constexpr size_t kTrailerMagicOffset = 12;
constexpr size_t kEntryCountSize = 4;
// Bytes of an entry after its name's zero byte.
constexpr size_t kEntryFieldsSize = 32;
// The smallest entry: an empty name, its zero byte and the fields.
constexpr size_t kMinEntrySize = 1 + kEntryFieldsSize;
// Every size and offset in a package stays below 2 GiB.
constexpr uint32_t kMaxPackageSize = 0x7FFFFFFF;

enum EntryKind : uint32_t {
  kEntryFolder = 0,
  kEntryFile = 1,
  kEntryGroup = 2,        // a solid group: its stored bytes are a "QG" block
  kEntryGroupMember = 3,  // a file whose contents lie in the group before it
  // What the reader makes of a kind it passes over (kinds 2 and 3 of a
  // package without groups): no stored bytes, nothing to extract.
  kEntryPassedOver = 0xFFFFFFFF,
};

// The trailer's fields (all little-endian on disk; read and write them with
// DecodeTrailer / EncodeTrailer, never by casting bytes).
struct PackageTrailer {
  uint32_t directoryUnpackedSize = 0;
  uint32_t directoryPackedSize = 0;
  uint32_t dataStart = 0;
  // The magic is "PacG": kinds 2 and 3 are solid groups and their files.
  // Only such packages are read with groups, so that a package of the
  // original format reads exactly as it always did.
  bool groups = false;
};

// The fixed fields that follow an entry's name, in file order.
struct EntryFields {
  uint32_t kind;
  uint32_t unpackedSize;
  uint32_t packedSize;
  uint32_t dataOffset;
  uint64_t creationTime;   // FILETIME: 100 ns units since 1601-01-01 UTC
  uint64_t lastWriteTime;  // FILETIME
};
static_assert(sizeof(EntryFields) == kEntryFieldsSize, "an entry's fields take 32 bytes");

// One directory entry as the installer and the builder use it.
struct PackageEntry {
  std::string name;  // relative to the target folder, single-byte, "\" between folders
  uint32_t kind = kEntryFile;
  uint32_t unpackedSize = 0;
  uint32_t packedSize = 0;
  uint32_t dataOffset = 0;
  uint64_t creationTime = 0;
  uint64_t lastWriteTime = 0;
};

// True for an entry whose bytes are in the data area: a file with contents,
// or a group.
inline bool HasStoredBytes(const PackageEntry& entry) {
  return (entry.kind == kEntryFile || entry.kind == kEntryGroup) && entry.unpackedSize > 0;
}
// True for an entry whose stored bytes are a packed block (a group's always are).
inline bool IsStoredPacked(const PackageEntry& entry) {
  return HasStoredBytes(entry) && (entry.kind == kEntryGroup || entry.packedSize != entry.unpackedSize);
}
// Bytes the entry takes in the data area.
inline uint32_t StoredSize(const PackageEntry& entry) {
  return HasStoredBytes(entry) ? entry.packedSize : 0;
}

inline void EncodeTrailer(const PackageTrailer& trailer, uint8_t out[kTrailerSize]) {
  StoreLe32(out + 0, trailer.directoryUnpackedSize);
  StoreLe32(out + 4, trailer.directoryPackedSize);
  StoreLe32(out + 8, trailer.dataStart);
  const uint8_t* magic = trailer.groups ? kGroupPackageMagic : kPackageMagic;
  for (size_t i = 0; i < 4; ++i) out[kTrailerMagicOffset + i] = magic[i];
}

// True when the four bytes are one of the two package magics.
inline bool IsPackageMagic(const uint8_t magic[4], bool* groups) {
  bool plain = true, grouped = true;
  for (size_t i = 0; i < 4; ++i) {
    plain = plain && magic[i] == kPackageMagic[i];
    grouped = grouped && magic[i] == kGroupPackageMagic[i];
  }
  if (groups != nullptr) *groups = grouped;
  return plain || grouped;
}

// False when the bytes do not end with a package magic.
inline bool DecodeTrailer(const uint8_t in[kTrailerSize], PackageTrailer* trailer) {
  if (!IsPackageMagic(in + kTrailerMagicOffset, &trailer->groups)) return false;
  trailer->directoryUnpackedSize = LoadLe32(in + 0);
  trailer->directoryPackedSize = LoadLe32(in + 4);
  trailer->dataStart = LoadLe32(in + 8);
  return true;
}

}  // namespace qv
