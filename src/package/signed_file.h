#pragma once
// Finding the package of a code-signed installer. Signing a Windows program
// appends a certificate table to its file, so the package's trailer is no
// longer the last 16 bytes:
//
//   +------------+-------------------------+---------+------------+-------------------+
//   | PE headers | program ... data area   | dir.    | trailer 16 | 0..7 zero | cert. |
//   | MZ ... PE  |                         | block   | "...Pack"  | bytes     | table |
//   +------------+-------------------------+---------+------------+-------------------+
//                                                       package end ^         ^ table offset
//
// The table is found through the security entry (index 4) of the optional
// header's data directories. Unlike the other entries, its "virtual address"
// is a file offset. The signing tool aligns the table to 8 bytes, so up to 7
// zero bytes may lie between the trailer and the table.
//
// Every offset and size here comes from the file and is checked before use:
// a signed file is no less outside input than the package itself.
#include <cstdint>

#include "package/package_reader.h"

namespace qv {

enum class CertificateTableState {
  kNotAProgram,  // no PE headers: a stand-alone package, or no program at all
  kAbsent,       // a PE program whose security entry is empty
  kAtEnd,        // a certificate table that ends the file: a signed program
  kNotAtEnd,     // a table inside the file with more bytes after it (something
                 // was appended after signing, which breaks the signature)
  kInvalid,      // a security entry that points outside the file or into the
                 // headers, or a table too small for a certificate header
};

struct CertificateTable {
  CertificateTableState state = CertificateTableState::kNotAProgram;
  uint32_t offset = 0;  // file offset of the table, as the security entry gives it
  uint32_t size = 0;    // size of the table, as the security entry gives it
};

// Reads the PE headers of `source` and reports where its certificate table
// lies. Reads only the headers, never the whole file.
CertificateTable ReadCertificateTable(PackageSource& source);

// The end of the package (the end of its trailer) that lies directly before
// the certificate table of a signed program, after at most 7 zero bytes of
// alignment; -1 when the file is not a signed program or no trailer lies
// there.
int64_t FindSignedPackageEnd(PackageSource& source);

const char* DescribeCertificateTableState(CertificateTableState state);

}  // namespace qv
