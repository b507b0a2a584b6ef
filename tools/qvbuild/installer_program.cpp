/*
 * Decides whether a buffer is the installer's Windows program by walking its headers in file
 * order: the DOS header gives the PE offset, the COFF header gives machine, section count,
 * optional-header size and flags, the optional header gives magic and subsystem, and the section
 * table gives where the sections' raw data ends. Each step checks bounds before it reads, so no
 * later read passes `size`. The first failing check returns its reason through Problem. Only a
 * buffer that passes every check and holds the installer mark inside its sections is reported ok.
 */
#include "installer_program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "package/installer_mark.h"
#include "package/package_format.h"

namespace qv::build {
namespace {

// Offsets in the headers of a Windows program.
constexpr size_t kDosHeaderSize = 64;
// The PE header's file offset is a 32-bit little-endian value at this position, which is why the
// whole 64-byte DOS header must be present first.
constexpr size_t kPeOffsetField = 0x3C;  // in the DOS header: where "PE\0\0" lies
constexpr size_t kCoffHeaderSize = 20;   // after the signature
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSubsystemOffset = 68;  // in the optional header, PE32 and PE32+ alike
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kOptionalMagicPe32 = 0x10B;
constexpr uint16_t kOptionalMagicPe32Plus = 0x20B;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kSubsystemGui = 2;
constexpr uint16_t kSubsystemConsole = 3;

// Little-endian read that works at any alignment; the caller must already know both bytes lie
// inside the buffer.
uint16_t LoadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A failed check keeps ok false, and bits stays 0 unless the machine was already read, so a wrong
// x86 program can be told from a non-x86 or unreadable file.
InstallerProgramCheck Problem(std::string text, unsigned bits = 0) {
  InstallerProgramCheck check;
  check.bits = bits;
  check.problem = std::move(text);
  return check;
}

}  // namespace

InstallerProgramCheck CheckInstallerProgram(const uint8_t* bytes, size_t size) {
  if (size < kDosHeaderSize || bytes[0] != 'M' || bytes[1] != 'Z') {
    return Problem("not a Windows program (it does not start with the \"MZ\" header)");
  }
  const uint32_t pe = LoadLe32(bytes + kPeOffsetField);
  // pe > size is tested first so size - pe cannot wrap; then the signature and the 20-byte COFF
  // header must fit, e.g. pe = 0x80 needs a size of at least 0x98.
  if (pe > size || size - pe < 4 + kCoffHeaderSize) {
    return Problem("a damaged or cut-short Windows program (its PE header lies beyond the end of the file)");
  }
  if (std::memcmp(bytes + pe, "PE\0\0", 4) != 0) {
    return Problem("not a Windows program of today (an \"MZ\" file without the \"PE\" signature)");
  }
  const uint8_t* coff = bytes + pe + 4;
  const uint16_t machine = LoadLe16(coff);
  // Only i386 (32) and AMD64 (64) pass; any other machine, e.g. 0x01C4, is refused with its code
  // in the message.
  const unsigned bits = machine == kMachineI386 ? 32 : machine == kMachineAmd64 ? 64 : 0;
  if (bits == 0) {
    char hex[8];
    // %04X of a 16-bit value gives at most four digits plus the terminating zero, so eight bytes
    // always suffice.
    std::snprintf(hex, sizeof hex, "%04X", machine);
    return Problem(std::string("a program for another processor (machine 0x") + hex + "), not the installer");
  }
  const uint16_t sectionCount = LoadLe16(coff + 2);
  const uint16_t optionalSize = LoadLe16(coff + 16);
  const uint16_t characteristics = LoadLe16(coff + 18);
  const size_t optional = pe + 4 + kCoffHeaderSize;
  // The subsystem, the last field read here, sits at 68 and 69, so the optional header must hold
  // at least 70 bytes and end within the file.
  if (optionalSize < kSubsystemOffset + 2 || optional + optionalSize > size) {
    return Problem("a damaged or cut-short Windows program (its optional header does not fit)", bits);
  }
  const uint16_t magic = LoadLe16(bytes + optional);
  // A 64-bit machine with a PE32 header, or a 32-bit one with PE32+, is refused.
  if (magic != (bits == 32 ? kOptionalMagicPe32 : kOptionalMagicPe32Plus)) {
    return Problem("a damaged Windows program (its optional header does not match its machine)", bits);
  }
  if (characteristics & kCharacteristicDll) return Problem("a DLL, not the installer program", bits);
  const uint16_t subsystem = LoadLe16(bytes + optional + kSubsystemOffset);
  if (subsystem == kSubsystemConsole) return Problem("a console program, not the installer program", bits);
  if (subsystem != kSubsystemGui) {
    return Problem("a program for subsystem " + std::to_string(subsystem) + ", not the installer program", bits);
  }
  const size_t sections = optional + optionalSize;
  // The table starts right after the optional header; zero sections is refused, and the product,
  // at most 65535 × 40 bytes, is computed in size_t.
  if (sectionCount == 0 || sections + size_t(sectionCount) * kSectionHeaderSize > size) {
    return Problem("a damaged or cut-short Windows program (its section table does not fit)", bits);
  }
  // Highest end of any section's raw data, kept in 64 bits because two 32-bit values can add past
  // 32 bits; e.g. raw data at 0x400 of 0x1200 bytes ends at 0x1600.
  uint64_t imageEnd = 0;
  for (size_t i = 0; i < sectionCount; ++i) {
    const uint8_t* section = bytes + sections + i * kSectionHeaderSize;
    const uint32_t rawSize = LoadLe32(section + 16);
    const uint32_t rawOffset = LoadLe32(section + 20);
    // A section with no raw data, such as uninitialized data, adds nothing, even if its offset
    // field is large.
    if (rawSize > 0) imageEnd = std::max<uint64_t>(imageEnd, uint64_t(rawOffset) + rawSize);
  }
  if (imageEnd > size) {
    return Problem("a cut-short Windows program (its sections end at byte " + std::to_string(imageEnd) +
                       ", the file at " + std::to_string(size) + ")",
                   bits);
  }
  // The mark must lie in the program's own sections, not in bytes after them.
  const char* mark = QV_INSTALLER_MARK;
  const size_t markSize = std::strlen(mark);
  const uint8_t* end = bytes + imageEnd;
  // The search stops at imageEnd, which the check above keeps within size.
  if (std::search(bytes, end, mark, mark + markSize) == end) {
    return Problem("a Windows program without the installer's mark: not the installer program", bits);
  }
  // Success carries no problem text; bits says whether the 32-bit or the 64-bit installer was
  // given.
  InstallerProgramCheck check;
  check.ok = true;
  check.bits = bits;
  return check;
}

}  // namespace qv::build
