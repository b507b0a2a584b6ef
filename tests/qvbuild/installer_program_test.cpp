// Telling the installer program from other files by its headers and its mark:
// a table of made-up programs, each with one thing wrong.
#include "installer_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/installer_mark.h"

namespace qv::build {
namespace {

using Bytes = std::vector<uint8_t>;

// Both helpers write little-endian, low byte first: Put16 with 0x8664 writes 0x64 then 0x86. The
// caller must make sure that at + 1 or at + 3 is inside b.
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The defaults build the program that the table expects to be accepted with 64 bits. Each case
// changes one field of it.
struct ProgramShape {
  uint16_t machine = 0x8664;
  uint16_t magic = 0x20B;
  uint16_t subsystem = 2;
  uint16_t characteristics = 0x0022;
  bool mark = true;        // the mark inside the one section
  bool markAfter = false;  // the mark in bytes after the section instead
};

// DOS header, "PE", the file header, an optional header, one section of 512
// bytes at offset 512.
Bytes MakeProgram(const ProgramShape& shape) {
  // The optional header is 240 bytes for magic 0x20B and 224 otherwise. The section table follows
  // directly, at 328 or 312.
  const bool wide = shape.magic == 0x20B;
  const uint16_t optionalSize = wide ? 240 : 224;
  Bytes b(1024, 0);
  b[0] = 'M';
  b[1] = 'Z';
  // 0x3C holds the offset of the "PE" signature (64). The file header follows from 68: the machine
  // at 68, the section count at 70, the optional header's size at 84 and the characteristics at
  // 86. The optional header starts at 88, with its subsystem 68 bytes in.
  Put32(b, 0x3C, 64);
  std::memcpy(b.data() + 64, "PE\0\0", 4);
  Put16(b, 68, shape.machine);
  Put16(b, 70, 1);  // one section
  Put16(b, 84, optionalSize);
  Put16(b, 86, shape.characteristics);
  const size_t optional = 88;
  Put16(b, optional, shape.magic);
  Put16(b, optional + 68, shape.subsystem);
  const size_t section = optional + optionalSize;
  std::memcpy(b.data() + section, ".rsrc", 5);
  // The one section covers bytes 512 to 1024, exactly the end of the 1024-byte buffer. This is why
  // cutting the file to 700 bytes is reported as sections ending at 1024.
  Put32(b, section + 16, 512);  // raw size
  Put32(b, section + 20, 512);  // raw offset
  const std::string mark = QV_INSTALLER_MARK;
  // Offset 600 lies inside the section. markAfter instead appends the mark past byte 1024: it is
  // still in the file but outside every section, and the table expects that to be rejected.
  if (shape.mark) std::memcpy(b.data() + 600, mark.data(), mark.size());
  if (shape.markAfter) {
    b.insert(b.end(), mark.begin(), mark.end());
  }
  return b;
}

TEST(InstallerProgram, TellsTheInstallerFromOtherFiles) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    unsigned bits;
    const char* problem;  // a part of the reason
  };
  ProgramShape pe32;
  pe32.machine = 0x014C;
  pe32.magic = 0x10B;
  ProgramShape arm;
  arm.machine = 0x01C4;
  ProgramShape mismatch;
  mismatch.magic = 0x10B;
  ProgramShape dll;
  dll.characteristics = 0x2022;
  ProgramShape console;
  console.subsystem = 3;
  ProgramShape native;
  native.subsystem = 1;
  ProgramShape unmarked;
  unmarked.mark = false;
  ProgramShape markedAfter;
  markedAfter.mark = false;
  markedAfter.markAfter = true;

  // These damages are applied to the finished bytes. The signature is broken, the PE offset is set
  // to 5000 in a 1024-byte file, the file is cut to 700 bytes, or the section count is set to
  // zero.
  Bytes noPe = MakeProgram({});
  noPe[64] = 'X';
  Bytes headerBeyond = MakeProgram({});
  Put32(headerBeyond, 0x3C, 5000);
  Bytes cutShort = MakeProgram({});
  cutShort.resize(700);
  Bytes noSections = MakeProgram({});
  Put16(noSections, 70, 0);
  const std::string text = "[Settings]\nSplit = 0\n";

  // bits stays 64 in every failure where the machine is the expected x64 one. It is 0 where the
  // file is turned away before that point, or where the machine is another processor.
  const std::vector<Case> cases = {
      {"the 64-bit installer", MakeProgram({}), true, 64, ""},
      {"the 32-bit installer", MakeProgram(pe32), true, 32, ""},
      {"a text file", Bytes(text.begin(), text.end()), false, 0, "not a Windows program"},
      {"an empty file", Bytes(), false, 0, "not a Windows program"},
      {"MZ without PE", noPe, false, 0, "without the \"PE\" signature"},
      {"a PE header beyond the file", headerBeyond, false, 0, "beyond the end of the file"},
      {"another processor", MakeProgram(arm), false, 0, "another processor (machine 0x01C4)"},
      {"a 32-bit header for x64", MakeProgram(mismatch), false, 64, "does not match its machine"},
      {"a DLL", MakeProgram(dll), false, 64, "a DLL"},
      {"a console program", MakeProgram(console), false, 64, "a console program"},
      {"a driver", MakeProgram(native), false, 64, "subsystem 1"},
      {"no sections", noSections, false, 64, "section table"},
      {"cut short", cutShort, false, 64, "cut-short Windows program (its sections end at byte 1024, the file at 700)"},
      {"no mark", MakeProgram(unmarked), false, 64, "without the installer's mark"},
      {"the mark after the sections", MakeProgram(markedAfter), false, 64, "without the installer's mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallerProgramCheck check = CheckInstallerProgram(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(check.ok, c.ok);
    EXPECT_EQ(check.bits, c.bits);
    if (c.ok) {
      EXPECT_EQ(check.problem, "");
    } else {
      // Only a fragment of the reason has to appear, so wording around it may change without
      // breaking the test.
      EXPECT_NE(check.problem.find(c.problem), std::string::npos) << check.problem;
    }
  }
}

}  // namespace
}  // namespace qv::build
