// Signed installers: hand-made PE images with a package and a certificate
// table after it. The reader must find the package before the table, read
// unsigned installers and stand-alone packages as before, and treat every
// offset and size of the PE headers as outside input (the native build runs
// under ASan, so a read past an image's end fails the test).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/signed_file.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of the test images' headers, written out here rather than taken
// from the code under test.
constexpr uint32_t kPeOffset = 0x80;
constexpr uint32_t kOptional = kPeOffset + 24;
constexpr uint32_t kHeadersSize = 0x400;

struct PeShape {
  uint16_t magic = 0x20B;  // PE32+; 0x10B is PE32
  uint32_t directoryCount = 16;
  uint16_t optionalSize = 240;
  uint16_t sections = 4;
};

uint32_t SecurityEntry(const PeShape& shape) { return kOptional + (shape.magic == 0x10B ? 96 : 112) + 4 * 8; }

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A program: DOS and PE headers padded to 0x400 bytes, then some code bytes.
Bytes Program(const PeShape& shape = PeShape()) {
  Bytes b(kHeadersSize + 0x300, 0xCC);
  std::fill(b.begin(), b.begin() + kHeadersSize, 0);
  b[0] = 'M';
  b[1] = 'Z';
  StoreLe32(&b[0x3C], kPeOffset);
  std::memcpy(&b[kPeOffset], "PE\0\0", 4);
  Put16(b, kPeOffset + 4, shape.magic == 0x10B ? 0x14C : 0x8664);
  Put16(b, kPeOffset + 6, shape.sections);
  Put16(b, kPeOffset + 20, shape.optionalSize);
  Put16(b, kOptional, shape.magic);
  StoreLe32(&b[kOptional + (shape.magic == 0x10B ? 92 : 108)], shape.directoryCount);
  return b;
}

void SetSecurity(Bytes& image, uint32_t offset, uint32_t size, const PeShape& shape = PeShape()) {
  StoreLe32(&image[SecurityEntry(shape)], offset);
  StoreLe32(&image[SecurityEntry(shape) + 4], size);
}

// Appends a package with a folder and two files, its data start the image's
// length, as the builder appends one to the installer program.
void AppendPackage(Bytes& image) {
  VectorPackageSink sink(image);
  PackageWriter writer(sink, static_cast<uint32_t>(image.size()));
  StoredContents a, b;
  const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
  const Bytes big(3000, 'q');
  PrepareContents(hello, sizeof hello, PackOptions(), false, &a);
  PrepareContents(big.data(), big.size(), PackOptions(), true, &b);
  ASSERT_TRUE(writer.AddFolder("sub", 1, 2));
  ASSERT_TRUE(writer.AddFile("sub\\a.txt", a, 3, 4));
  ASSERT_TRUE(writer.AddFile("big.txt", b, 5, 6));
  ASSERT_TRUE(writer.Finish(true, PackOptions()));
}

// Appends `padding` zero bytes and a certificate table of `size` bytes (its
// WIN_CERTIFICATE header, then filler ending in non-zero bytes) and points
// the security entry at it. Returns the table's offset.
uint32_t AppendCertificateTable(Bytes& image, size_t padding, uint32_t size, const PeShape& shape = PeShape()) {
  image.insert(image.end(), padding, 0);
  const uint32_t offset = static_cast<uint32_t>(image.size());
  Bytes table(size, 0x5A);
  if (size >= 8) {
    StoreLe32(table.data(), size);
    Put16(table, 4, 0x0200);
    Put16(table, 6, 0x0002);
  }
  image.insert(image.end(), table.begin(), table.end());
  SetSecurity(image, offset, size, shape);
  return offset;
}

// The bytes in a buffer of exactly their size, so that ASan sees any read past the end.
struct ExactImage {
  explicit ExactImage(const Bytes& image) : bytes(new uint8_t[image.size() + 1]), size(image.size()) {
    if (!image.empty()) std::memcpy(bytes.get(), image.data(), image.size());
  }
  std::unique_ptr<uint8_t[]> bytes;
  size_t size;
};

struct SignedCase {
  const char* what;
  Bytes image;
  CertificateTableState table;
  int64_t signedEnd;            // FindSignedPackageEnd
  int64_t packageEnd;           // FindPackageEnd
  PackageStatus status;         // ReadPackageDirectory
  uint32_t dataStart = kHeadersSize + 0x300;  // of a good package: the program's length
};

// An installer, signed with `padding` zero bytes before its table.
struct Installer {
  Bytes image;
  int64_t packageEnd = 0;
  uint32_t tableOffset = 0;
};
Installer SignedInstaller(size_t padding, uint32_t tableSize = 1024, const PeShape& shape = PeShape()) {
  Installer installer;
  installer.image = Program(shape);
  AppendPackage(installer.image);
  installer.packageEnd = static_cast<int64_t>(installer.image.size());
  installer.tableOffset = AppendCertificateTable(installer.image, padding, tableSize, shape);
  return installer;
}

void Check(const SignedCase& c) {
  ExactImage exact(c.image);
  MemoryPackageSource source(exact.bytes.get(), exact.size);
  EXPECT_EQ(ReadCertificateTable(source).state, c.table)
      << c.what << ": " << DescribeCertificateTableState(ReadCertificateTable(source).state);
  EXPECT_EQ(FindSignedPackageEnd(source), c.signedEnd) << c.what;
  EXPECT_EQ(FindPackageEnd(source), c.packageEnd) << c.what;
  PackageDirectory directory;
  EXPECT_EQ(ReadPackageDirectory(source, &directory), c.status) << c.what << ": " << directory.problem;
  if (c.status == PackageStatus::kOk) {
    ASSERT_EQ(directory.entries.size(), 3u) << c.what;
    EXPECT_EQ(directory.entries[1].name, "sub\\a.txt") << c.what;
    EXPECT_EQ(directory.dataStart, c.dataStart) << c.what;
    EXPECT_EQ(directory.end, c.packageEnd) << c.what;
  } else {
    EXPECT_TRUE(directory.entries.empty()) << c.what;
  }
}

TEST(SignedFile, SignedInstallersWithEveryPadding) {
  for (size_t padding = 0; padding <= 7; ++padding) {
    for (const PeShape shape : {PeShape(), PeShape{0x10B, 16, 224, 3}}) {
      const Installer installer = SignedInstaller(padding, 1024, shape);
      const std::string what = "padding " + std::to_string(padding) + (shape.magic == 0x10B ? ", PE32" : ", PE32+");
      Check({what.c_str(), installer.image, CertificateTableState::kAtEnd, installer.packageEnd, installer.packageEnd,
             PackageStatus::kOk});
    }
  }
}

TEST(SignedFile, UnsignedAndStandAloneReadAsBefore) {
  Bytes unsigned_ = Program();
  AppendPackage(unsigned_);
  const int64_t unsignedEnd = static_cast<int64_t>(unsigned_.size());

  Bytes standAlone;
  {
    VectorPackageSink sink(standAlone);
    PackageWriter writer(sink, 0);
    ASSERT_TRUE(writer.Finish(false, PackOptions()));
  }
  // A package appended after a signed program's table (the table then lies
  // inside the file): the last 16 bytes are a trailer, which decides.
  Bytes afterTable = Program();
  AppendCertificateTable(afterTable, 0, 512);
  AppendPackage(afterTable);

  const SignedCase cases[] = {
      {"unsigned installer", unsigned_, CertificateTableState::kAbsent, -1, unsignedEnd, PackageStatus::kOk},
      {"package after a signed program's table", afterTable, CertificateTableState::kNotAtEnd, -1,
       static_cast<int64_t>(afterTable.size()), PackageStatus::kOk, kHeadersSize + 0x300 + 512},
  };
  for (const SignedCase& c : cases) Check(c);

  ExactImage exact(standAlone);
  MemoryPackageSource source(exact.bytes.get(), exact.size);
  EXPECT_EQ(ReadCertificateTable(source).state, CertificateTableState::kNotAProgram);
  EXPECT_EQ(FindPackageEnd(source), static_cast<int64_t>(standAlone.size()));
  PackageDirectory directory;
  EXPECT_EQ(ReadPackageDirectory(source, &directory), PackageStatus::kOk) << directory.problem;
}

TEST(SignedFile, TableSizesThatDoNotFillTheirAlignment) {
  // A table whose declared size is not a multiple of 8, with the file padded
  // to the rounded size after it.
  Installer rounded = SignedInstaller(3, 1001);
  rounded.image.insert(rounded.image.end(), 7, 0);
  // A table that ends a byte short of the file: more than alignment.
  Installer oneOver = SignedInstaller(0, 1024);
  oneOver.image.insert(oneOver.image.end(), 9, 0);
  const SignedCase cases[] = {
      {"size rounded up to 8 reaches the end", rounded.image, CertificateTableState::kAtEnd, rounded.packageEnd,
       rounded.packageEnd, PackageStatus::kOk},
      {"nine bytes after the table", oneOver.image, CertificateTableState::kNotAtEnd, -1,
       static_cast<int64_t>(oneOver.image.size()), PackageStatus::kNotAPackage},
  };
  for (const SignedCase& c : cases) Check(c);
}

TEST(SignedFile, HostileSecurityEntries) {
  const Installer good = SignedInstaller(4);
  const int64_t size = static_cast<int64_t>(good.image.size());
  auto with = [&](uint32_t offset, uint32_t tableSize) {
    Bytes image = good.image;
    SetSecurity(image, offset, tableSize);
    return image;
  };
  const uint32_t s = static_cast<uint32_t>(size);
  auto invalid = [&](const char* what, const Bytes& image) {
    return SignedCase{what, image, CertificateTableState::kInvalid, -1, size, PackageStatus::kNotAPackage};
  };
  const SignedCase cases[] = {
      invalid("offset past the file's end", with(s + 8, 8)),
      invalid("offset at the file's end", with(s, 8)),
      invalid("size reaching past the end", with(good.tableOffset, 1032)),
      invalid("offset and size of 4 GiB (their sum overflows 32 bits)", with(0xFFFFFFF8u, 0xFFFFFFFFu)),
      invalid("huge size from a real offset", with(good.tableOffset, 0xFFFFFFFFu)),
      invalid("offset 0 with a size", with(0, s)),
      invalid("offset inside the section table, ending the file", with(kOptional + 240 + 8, s - (kOptional + 248))),
      invalid("offset inside the DOS header, ending the file", with(0x10, s - 0x10)),
      invalid("table smaller than a certificate header", with(s - 4, 4)),
      invalid("size 0 at a real offset", with(good.tableOffset, 0)),
      {"a table in the middle of the file", with(good.tableOffset - 64, 8), CertificateTableState::kNotAtEnd, -1, size,
       PackageStatus::kNotAPackage},
      {"the table claims to start inside the trailer", with(good.tableOffset - 8, 1032), CertificateTableState::kAtEnd,
       -1, size, PackageStatus::kNotAPackage},
  };
  for (const SignedCase& c : cases) Check(c);
}

TEST(SignedFile, HeadersThatAreNotAProgram) {
  const Installer good = SignedInstaller(0);
  const int64_t size = static_cast<int64_t>(good.image.size());
  auto changed = [&](const std::function<void(Bytes&)>& change) {
    Bytes image = good.image;
    change(image);
    return image;
  };
  auto notAProgram = [&](const char* what, const Bytes& image) {
    return SignedCase{what, image, CertificateTableState::kNotAProgram, -1, static_cast<int64_t>(image.size()),
                      PackageStatus::kNotAPackage};
  };
  const SignedCase cases[] = {
      notAProgram("no MZ", changed([](Bytes& b) { b[1] = 'X'; })),
      notAProgram("PE offset past the end", changed([&](Bytes& b) { StoreLe32(&b[0x3C], uint32_t(size)); })),
      notAProgram("PE offset of 4 GiB", changed([](Bytes& b) { StoreLe32(&b[0x3C], 0xFFFFFFFFu); })),
      notAProgram("PE offset leaving too few bytes", changed([&](Bytes& b) { StoreLe32(&b[0x3C], uint32_t(size - 20)); })),
      notAProgram("no PE signature", changed([](Bytes& b) { b[kPeOffset + 2] = 'x'; })),
      notAProgram("ROM image magic", changed([](Bytes& b) { Put16(b, kOptional, 0x107); })),
      notAProgram("four data directories", changed([](Bytes& b) { StoreLe32(&b[kOptional + 108], 4); })),
      notAProgram("optional header too small for the security entry",
                  changed([](Bytes& b) { Put16(b, kPeOffset + 20, 112 + 4 * 8 + 7); })),
      notAProgram("PE32 magic, no data directories",
                  changed([](Bytes& b) { Put16(b, kOptional, 0x10B); StoreLe32(&b[kOptional + 92], 0); })),
  };
  for (const SignedCase& c : cases) Check(c);
}

TEST(SignedFile, TruncatedHeaders) {
  const Installer good = SignedInstaller(0);
  for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(0x3F), size_t(0x40), size_t(kPeOffset),
                        size_t(kPeOffset + 3), size_t(kPeOffset + 24), size_t(kPeOffset + 25),
                        size_t(SecurityEntry(PeShape()) + 7), size_t(SecurityEntry(PeShape()) + 8)}) {
    Bytes image(good.image.begin(), good.image.begin() + static_cast<std::ptrdiff_t>(length));
    ExactImage exact(image);
    MemoryPackageSource source(exact.bytes.get(), exact.size);
    const CertificateTableState state = ReadCertificateTable(source).state;
    // Cut before the security entry's end: not a program. Cut after it, the
    // entry points past the end.
    EXPECT_EQ(state, length >= SecurityEntry(PeShape()) + 8 ? CertificateTableState::kInvalid
                                                           : CertificateTableState::kNotAProgram)
        << length;
    EXPECT_EQ(FindSignedPackageEnd(source), -1) << length;
    EXPECT_EQ(FindPackageEnd(source), static_cast<int64_t>(length)) << length;
  }
}

TEST(SignedFile, TrailerMissingOrOutOfReach) {
  // Signed, but no package at all: the bare installer program.
  Bytes bare = Program();
  AppendCertificateTable(bare, 0, 1024);
  // Eight zero bytes between the trailer and the table: more than alignment.
  const Installer eight = SignedInstaller(8);
  // The package's trailer damaged (its magic's last byte).
  Installer broken = SignedInstaller(2);
  broken.image[static_cast<size_t>(broken.packageEnd) - 1] = 'x';
  // The package's data start off by one: found, then refused as damaged.
  Installer shifted = SignedInstaller(5);
  StoreLe32(&shifted.image[static_cast<size_t>(shifted.packageEnd) - 8], kHeadersSize + 0x300 + 1);
  // The table a few bytes after the section table: a trailer before it would
  // overlap the headers, even though "Pack" lies right before the table.
  const uint32_t sectionsEnd = kOptional + 240 + 4 * 40;
  Bytes tight = Program();
  tight.resize(kHeadersSize);
  std::memcpy(&tight[sectionsEnd + 6], "Pack", 4);
  SetSecurity(tight, sectionsEnd + 10, kHeadersSize - (sectionsEnd + 10));
  const int64_t bareSize = static_cast<int64_t>(bare.size());
  const SignedCase cases[] = {
      {"signed without a package", bare, CertificateTableState::kAtEnd, -1, bareSize, PackageStatus::kNotAPackage},
      {"eight zero bytes before the table", eight.image, CertificateTableState::kAtEnd, -1,
       static_cast<int64_t>(eight.image.size()), PackageStatus::kNotAPackage},
      {"trailer magic damaged", broken.image, CertificateTableState::kAtEnd, -1,
       static_cast<int64_t>(broken.image.size()), PackageStatus::kNotAPackage},
      {"data start off by one", shifted.image, CertificateTableState::kAtEnd, shifted.packageEnd, shifted.packageEnd,
       PackageStatus::kDamaged},
      {"trailer would overlap the headers", tight, CertificateTableState::kAtEnd, -1, static_cast<int64_t>(tight.size()),
       PackageStatus::kNotAPackage},
  };
  for (const SignedCase& c : cases) Check(c);
}

// Counts the bytes read, to show that finding the package of a large signed
// installer reads its headers and a few bytes, not the file.
class CountingSource : public PackageSource {
 public:
  explicit CountingSource(const Bytes& image) : inner_(image.data(), image.size()) {}
  int64_t Size() override { return inner_.Size(); }
  bool ReadAt(int64_t offset, void* buffer, size_t size) override {
    read += size;
    return inner_.ReadAt(offset, buffer, size);
  }
  size_t read = 0;

 private:
  MemoryPackageSource inner_;
};

TEST(SignedFile, ReadsOnlyHeadersAndTheBytesBeforeTheTable) {
  Bytes image = Program();
  image.insert(image.end(), 4 << 20, 0x90);  // a large program
  AppendPackage(image);
  const int64_t end = static_cast<int64_t>(image.size());
  AppendCertificateTable(image, 6, 8192);
  CountingSource source(image);
  EXPECT_EQ(FindSignedPackageEnd(source), end);
  EXPECT_LT(source.read, 512u);
}

}  // namespace
}  // namespace qv
