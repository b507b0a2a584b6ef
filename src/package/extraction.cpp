/*
 * Reads a package's directory, then writes its entries into a target folder by walking the
 * directory once while reading the package file strictly forward from the start of its data. Every
 * entry with stored bytes either reads them (to unpack, check and write) or skips them, so the
 * next entry's bytes always start at the file's position. Once a read fails, streamBroken_ makes
 * every later read and skip fail, and the remaining entries count as damaged. Damage is counted
 * and logged each time, but shown at most once per extraction. OpenPackage must come first, since
 * ExtractPackage reopens the remembered path.
 */
#include "package/extraction.h"

#include <algorithm>
#include <new>

#include "base/path.h"
#include "package/block_format.h"
#include "package/extraction_input.h"
#include "package/extraction_rules.h"
#include "package/extraction_target.h"
#include "package/lzma_block_format.h"
#include "platform/admin_login.h"
#include "platform/run_log.h"

namespace qv {
namespace {

// Skipped bytes are read and dropped in pieces of this size, so skipping any entry needs at most
// 64 KiB.
constexpr size_t kSkipChunk = 64 * 1024;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// For "x\y\" the prefixes "x\" and "x\y\" are checked in that order, and missing ones are created
// as "x" and "x\y".
void CreateFolderChain(const std::string& path) {
  if (TargetFolderExists(path)) return;
  for (size_t i = 0; i < path.size(); ++i) {
    if (!IsSeparator(path[i])) continue;
    const std::string prefix = path.substr(0, i + 1);
    if (TargetFolderExists(prefix)) continue;
    std::string name = prefix;
    while (!name.empty() && (name.back() == ' ' || IsSeparator(name.back()))) name.pop_back();
    CreateTargetFolder(name);  // a failure shows when the files are created
  }
}

// Kept and unwritable files do not count as damage; only a failed open and damaged or hostile
// entries do.
bool Package::damaged() const {
  return status_ != PackageStatus::kOk || counts_.damaged > 0 || counts_.hostile > 0;
}

// Only the directory is read here; the file is opened again by ExtractPackage.
int Package::OpenPackage(const std::string& path) {
  file_.Close();
  path_ = path;
  status_ = ReadPackageFile(path, &directory_);
  return status_ == PackageStatus::kOk ? 1 : 0;
}

int Package::ClosePackage() {
  file_.Close();
  stored_.reset();
  storedCapacity_ = 0;
  unpacked_.reset();
  unpackedCapacity_ = 0;
  return 1;
}

void Package::NoteDamage(const ExtractionHooks& hooks, uint32_t* counter) {
  if (counter) ++*counter;
  LogStep(current_ < directory_.entries.size()
              ? "not written, damaged or refused entry: " + directory_.entries[current_].name
              : std::string("package missing, cut short or damaged: ") + path_);
  // damageReported_ is cleared at the start of each extraction, so the reporter is called at most
  // once per ExtractPackage.
  if (damageReported_) return;
  damageReported_ = true;
  if (hooks.damage) hooks.damage->ReportDamagedInstallation();
}

void Package::Progress(const ExtractionHooks& hooks, const PackageEntry& entry) {
  if (!hooks.progress) return;
  hooks.progress->Step(entry);
  if (hooks.events) hooks.events->DrainEvents();
}

int Package::ExtractPackage(const std::string& targetFolder, const std::string& keepList,
                            const ExtractionHooks& hooks) {
  // Counts and flags start fresh, so a second extraction does not inherit the first one's damage
  // or broken stream.
  counts_ = ExtractionCounts();
  damageReported_ = false;
  streamBroken_ = false;
  const std::string target = AddBackslash(targetFolder);
  // A package that could not be opened installs nothing; say so rather than
  // let the run go on as if it had worked.
  if (status_ != PackageStatus::kOk) {
    NoteDamage(hooks, nullptr);
    return 1;
  }
  // Entries' stored bytes follow dataStart in directory order, which the forward reads below rely
  // on.
  if (!file_.Open(path_, FileOpen::ReadShared) || !file_.Seek(directory_.dataStart)) {
    file_.Close();  // gone since it was opened: every entry is missing
    NoteDamage(hooks, &counts_.damaged);
    return 1;
  }
  int result = 1;
  for (current_ = 0; current_ < directory_.entries.size(); ++current_) {
    if (hooks.events != nullptr && hooks.events->StopRequested()) break;
    const PackageEntry& entry = directory_.entries[current_];
    if (entry.kind == kEntryGroup) {
      // current_ is left at the group's last member, so the loop's ++ lands on the entry after the
      // group.
      ExtractGroup(hooks, target, keepList, &result);  // moves current_ to the group's last file
      continue;
    }
    if (entry.kind == kEntryGroupMember) {
      NoteDamage(hooks, &counts_.damaged);  // a group's file without its group
      continue;
    }
    // Other kinds have no stored bytes, so nothing is read and the stream stays in step.
    if (entry.kind != kEntryFolder && entry.kind != kEntryFile) continue;  // no stored bytes
    if (!IsSafeEntryName(entry.name)) {
      // The bytes are still consumed so that the entries after this one read their own bytes.
      SkipStoredBytes(entry);
      NoteDamage(hooks, &counts_.hostile);
      continue;
    }
    // A path beyond the system's limits is refused before any folder of it
    // is made, and counted as a file that could not be written.
    std::string path = target + entry.name;
    if (entry.kind == kEntryFolder && !IsSeparator(path.back())) path += '\\';
    if (!FitsWindowsPathLimits(path)) {
      SkipStoredBytes(entry);
      ++counts_.unwritable;
      if (entry.kind == kEntryFile && HasStoredBytes(entry)) Progress(hooks, entry);
      continue;
    }
    if (entry.kind == kEntryFolder) {
      // The chain creates only prefixes that end with a separator; a folder
      // name without its "\" would otherwise lose its last folder.
      std::string folder = target + entry.name;
      if (!IsSeparator(folder.back())) folder += '\\';
      CreateFolderChain(folder);
      continue;
    }
    // A protected name whose file does not exist yet is written normally.
    const bool keep = KeepListProtects(keepList, entry.name) && TargetFileExists(target + entry.name);
    if (keep) {
      LogStep("file kept (Settings.NoCopyExt): " + target + entry.name);
      // With flag 0, ExtractEntry returns 0 only for an entry with stored bytes, so a kept empty
      // file leaves the result at 1.
      if (ExtractEntry(hooks, target, 0) == 0) result = 0;
    } else {
      CreateFolderChain(target + FolderPart(entry.name));
      if (ExtractEntry(hooks, target, 1) == 0) result = 0;
    }
  }
  file_.Close();
  // The buffers can be as large as the largest entry; give them back now.
  stored_.reset();
  storedCapacity_ = 0;
  unpacked_.reset();
  unpackedCapacity_ = 0;
  return result;
}

// writeFlag 0 means the existing file is kept: stored bytes are skipped and the entry counts as
// kept.
int Package::ExtractEntry(const ExtractionHooks& hooks, const std::string& target, int writeFlag) {
  const PackageEntry& entry = directory_.entries[current_];
  const std::string path = target + entry.name;
  if (!HasStoredBytes(entry)) {
    if (writeFlag == 0) {
      ++counts_.kept;
      return 1;
    }
    File file;  // no login for empty files
    if (CreateTargetFile(file, path)) {
      SetTargetFileTimes(file, entry.creationTime, entry.lastWriteTime);
      ++counts_.written;
    } else {
      ++counts_.unwritable;
    }
    return 1;
  }
  if (writeFlag == 0) {
    SkipStoredBytes(entry);
    ++counts_.kept;
    return 0;
  }
  // Contents above kHeldInMemoryMax are not unpacked into memory but handed to ExtractLarge.
  if (entry.unpackedSize > kHeldInMemoryMax) {
    ExtractLarge(hooks, entry, path);
    Progress(hooks, entry);
    return 1;
  }
  // Unpack and check first: a damaged entry must not touch the target.
  const uint8_t* contents = Contents(entry);
  // Null covers a failed read, a failed allocation and a failed decode or size check, all counted
  // as damage.
  if (contents == nullptr) {
    NoteDamage(hooks, &counts_.damaged);
  } else {
    WriteFromMemory(hooks, entry, path, contents);
  }
  Progress(hooks, entry);
  return 1;
}

bool Package::WriteFromMemory(const ExtractionHooks& hooks, const PackageEntry& entry, const std::string& path,
                              const uint8_t* contents) {
  File file;
  if (!CreateWithLogin(hooks, file, path)) {
    ++counts_.unwritable;
    return false;
  }
  if (!file.Write(contents, entry.unpackedSize)) {
    // A full disk or a failing device: no half-written file stays behind.
    file.Close();
    RemoveTargetFile(path);
    ++counts_.unwritable;
    return false;
  }
  SetTargetFileTimes(file, entry.creationTime, entry.lastWriteTime);
  ++counts_.written;
  return true;
}

bool Package::CreateWithLogin(const ExtractionHooks& hooks, File& file, const std::string& path) {
  if (hooks.login == nullptr) return CreateTargetFile(file, path);
  return TryWithLogin(*hooks.login, [&] { return CreateTargetFile(file, path); });
}

bool Package::ReadStoredBytes(const PackageEntry& entry) {
  if (streamBroken_) return false;
  // On a failed allocation the bytes are skipped, so only this entry is lost.
  if (!ReserveBuffer(stored_, storedCapacity_, entry.packedSize)) {
    SkipStoredBytes(entry);  // keep the following entries in step
    return false;
  }
  if (!file_.Read(stored_.get(), entry.packedSize)) {
    // After a short read the file position is unknown, so no later entry can be found.
    streamBroken_ = true;  // every later entry's bytes are out of reach
    return false;
  }
  return true;
}

bool Package::SkipStoredBytes(const PackageEntry& entry) {
  if (streamBroken_) return false;
  size_t left = StoredSize(entry);
  if (left == 0) return true;
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kSkipChunk]);
  if (!chunk) {
    // Without the buffer the bytes cannot be consumed, so the stream is out of step for good.
    streamBroken_ = true;
    return false;
  }
  while (left > 0) {
    const size_t part = std::min(left, kSkipChunk);
    if (!file_.Read(chunk.get(), part)) {
      streamBroken_ = true;
      return false;
    }
    left -= part;
  }
  return true;
}

const uint8_t* Package::Contents(const PackageEntry& entry) {
  if (!ReadStoredBytes(entry)) return nullptr;
  // An unpacked entry's stored bytes are its contents, held in stored_ until the next read.
  if (!IsStoredPacked(entry)) return stored_.get();
  return DecodeHeldBlock(entry);
}

const uint8_t* Package::DecodeHeldBlock(const PackageEntry& entry) {
  // An LZMA block must declare the directory's size and unpack to exactly that many bytes. For
  // example, a header saying 100 for an entry of 120 is refused before unpacking.
  if (BlockKindOf(stored_.get(), entry.packedSize) == BlockKind::kLzma) {
    if (!ReserveBuffer(unpacked_, unpackedCapacity_, entry.unpackedSize)) return nullptr;
    LzmaBlockHeader header;
    if (!ReadLzmaBlockHeader(stored_.get(), entry.packedSize, &header) || header.unpackedSize != entry.unpackedSize ||
        UnpackLzmaBlock(stored_.get(), entry.packedSize, unpacked_.get(), entry.unpackedSize) != entry.unpackedSize) {
      return nullptr;
    }
    return unpacked_.get();
  }
  uint32_t declared = 0;
  // The declared size is checked before the buffer is reserved, so a block that disagrees with the
  // directory costs no allocation.
  if (!ReadBlockUnpackedSize(stored_.get(), entry.packedSize, &declared) || declared != entry.unpackedSize) {
    return nullptr;
  }
  if (!ReserveBuffer(unpacked_, unpackedCapacity_, entry.unpackedSize)) return nullptr;
  if (UnpackBlock(stored_.get(), entry.packedSize, unpacked_.get(), entry.unpackedSize) != entry.unpackedSize) {
    return nullptr;
  }
  return unpacked_.get();
}

SetupFilesResult ExtractSetupFiles(Package& package, const std::string& installerFile, const std::string& setupFolder,
                                   const ExtractionHooks& hooks) {
  package.OpenPackage(installerFile);
  package.ExtractPackage(setupFolder, std::string(), hooks);  // reports damage itself
  package.ClosePackage();
  // The result comes from damaged() rather than from ExtractPackage's return value, which only
  // reports kept files.
  return package.damaged() ? SetupFilesResult::kDamaged : SetupFilesResult::kExtracted;
}

}  // namespace qv
