// damage_installer FILE KIND: damages a finished installer (or its .pkj) on
// purpose, for the tests of what the installer and `qvbuild verify` do with
// damaged packages. It knows the package layout (package/package_format.h)
// and changes one thing:
//   checksum        the first packed block of the program package (setup.pck
//                   inside FILE, or the .pkj beside it): a file's checksum
//   setup-checksum  the same in the setup package, FILE's own
//   data-start      FILE's trailer points one byte too far
//   truncate=N      FILE cut short by N bytes
//   group-size      the program package's first solid group claims one byte
//                   more than its files hold
// Exit codes: 0 damaged, 1 nothing of that kind to damage, 2 usage.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "package/block_format.h"
#include "package/lzma_block_format.h"
#include "package/package_format.h"
#include "package/package_reader.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

bool ReadFile(const fs::path& path, Bytes* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A package's directory and where it lies in the file's bytes.
struct Located {
  PackageDirectory directory;
  bool ok = false;
};

Located ReadOuter(const Bytes& bytes) {
  MemoryPackageSource source(bytes.data(), bytes.size());
  Located located;
  located.ok = ReadPackageDirectory(source, &located.directory) == PackageStatus::kOk;
  return located;
}

// The absolute file offset of each entry's stored bytes, in directory order.
std::vector<int64_t> StoredOffsets(const PackageDirectory& directory) {
  std::vector<int64_t> offsets;
  int64_t offset = directory.base + directory.dataStart;
  for (const PackageEntry& entry : directory.entries) {
    offsets.push_back(offset);
    offset += StoredSize(entry);
  }
  return offsets;
}

// The setup.pck nested in the installer's package.
Located ReadNested(const Bytes& bytes, const PackageDirectory& outer) {
  Located located;
  const std::vector<int64_t> offsets = StoredOffsets(outer);
  for (size_t i = 0; i < outer.entries.size(); ++i) {
    const PackageEntry& entry = outer.entries[i];
    if (entry.kind != kEntryFile || entry.name != "setup.pck" || IsStoredPacked(entry)) continue;
    MemoryPackageSource source(bytes.data(), bytes.size());
    located.ok = ReadPackageDirectory(source, offsets[i], offsets[i] + StoredSize(entry), &located.directory) ==
                 PackageStatus::kOk;
    return located;
  }
  return located;
}

// Flips a checksum byte of the first packed block: a single block's own
// checksum, or the first file's in a group, so that the group's other files
// stay good.
bool DamageChecksum(Bytes& bytes, const PackageDirectory& directory) {
  const std::vector<int64_t> offsets = StoredOffsets(directory);
  for (size_t i = 0; i < directory.entries.size(); ++i) {
    const PackageEntry& entry = directory.entries[i];
    if (!IsStoredPacked(entry)) continue;
    const size_t at = entry.kind == kEntryGroup ? kLzmaGroupHeaderFixedSize : kBlockChecksumOffset;
    if (StoredSize(entry) <= at) return false;
    bytes[static_cast<size_t>(offsets[i]) + at] ^= 0x5A;
    return true;
  }
  return false;
}

bool DamageGroupSize(Bytes& bytes, const PackageDirectory& directory) {
  const std::vector<int64_t> offsets = StoredOffsets(directory);
  for (size_t i = 0; i < directory.entries.size(); ++i) {
    if (directory.entries[i].kind != kEntryGroup || StoredSize(directory.entries[i]) < kLzmaGroupHeaderFixedSize) {
      continue;
    }
    uint8_t* size = bytes.data() + offsets[i] + 2;  // the group's unpacked size
    StoreLe32(size, LoadLe32(size) + 1);
    return true;
  }
  return false;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "damage_installer: %s\n", message.c_str());
  return 1;
}

int Run(const fs::path& file, const std::string& kind) {
  Bytes bytes;
  if (!ReadFile(file, &bytes)) return Fail(file.string() + ": cannot be read");
  if (kind.rfind("truncate=", 0) == 0) {
    char* end = nullptr;
    const unsigned long long cut = std::strtoull(kind.c_str() + 9, &end, 10);
    if (*end != 0 || cut == 0 || cut > bytes.size()) return Fail("truncate=N takes 1 to the file's size");
    std::error_code ec;
    fs::resize_file(file, bytes.size() - cut, ec);
    return ec ? Fail(file.string() + ": " + ec.message()) : 0;
  }
  const Located outer = ReadOuter(bytes);
  if (!outer.ok) return Fail(file.string() + ": not a sound package");
  if (kind == "data-start") {
    MemoryPackageSource source(bytes.data(), bytes.size());
    uint8_t* dataStart = bytes.data() + FindPackageEnd(source) - kTrailerSize + 8;
    StoreLe32(dataStart, LoadLe32(dataStart) + 1);
    return WriteFile(file, bytes) ? 0 : Fail(file.string() + ": cannot be written");
  }
  if (kind == "setup-checksum") {
    if (!DamageChecksum(bytes, outer.directory)) return Fail("the setup package has no packed block");
    return WriteFile(file, bytes) ? 0 : Fail(file.string() + ": cannot be written");
  }
  if (kind != "checksum" && kind != "group-size") return Fail("unknown kind " + kind);
  // The program package: nested in the installer, or the .pkj beside it.
  fs::path target = file;
  Located program = ReadNested(bytes, outer.directory);
  if (!program.ok) {
    target = fs::path(file).replace_extension(".pkj");
    if (!ReadFile(target, &bytes)) return Fail("no setup.pck inside, no .pkj beside: no program package");
    program = ReadOuter(bytes);
    if (!program.ok) return Fail(target.string() + ": not a sound package");
  }
  const bool done =
      kind == "checksum" ? DamageChecksum(bytes, program.directory) : DamageGroupSize(bytes, program.directory);
  if (!done)
    return Fail("the program package has no " + std::string(kind == "checksum" ? "packed block" : "solid group"));
  return WriteFile(target, bytes) ? 0 : Fail(target.string() + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: damage_installer FILE checksum|setup-checksum|data-start|truncate=N|group-size\n");
    return 2;
  }
  return Run(fs::u8path(argv[1]), argv[2]);
}
