#pragma once
// Extraction: opening a package, writing its entries into a target folder
// (creating folders, keeping protected files, restoring file times) and
// closing it. One Package object holds the state of the one package in use;
// the driver owns it for the whole run.
//
// Beyond the bare format, extraction protects the machine and tells the truth:
// - an entry whose name would leave the target folder is written nowhere; its
//   stored bytes are still consumed, so the entries after it stay in step;
// - a packed entry is unpacked and checked before its target file is
//   touched, so a damaged block (bad checksum, corrupt stream, wrong size, a
//   size that cannot be allocated) leaves an existing file as it was and
//   creates no new one; a file whose writing fails part-way is deleted.
//   Contents up to kHeldInMemoryMax are checked in memory; larger LZMA-packed
//   or plain contents go through a temporary file beside the target that is
//   renamed into place once checked (extraction_streamed.cpp);
// - the files of a solid group are decoded in one stream, each checked on its
//   own; a damaged group damages only its own files (extraction_group.cpp);
// - damage of any kind is reported once per extraction through the
//   DamageReporter, with the damaged-installation message below;
// - a folder entry is a folder whether or not its name ends with "\".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/message_box.h"
#include "package/package_format.h"
#include "package/package_reader.h"
#include "platform/file.h"

namespace qv {

class LoginFallback;
class LzmaStreamDecoder;

// Larger contents are never held whole in memory, except those of the
// older "JC" blocks, which can only be decoded in one piece.
constexpr uint32_t kHeldInMemoryMax = uint32_t(8) << 20;
// The largest contents of a "JC" block that the 32-bit installer is sure to
// hold, with the block beside them, in its address space; the builder
// refuses larger ones.
constexpr uint32_t kJcHeldMax = uint32_t(256) << 20;

// The system's damaged-installation message (an OK button and an error icon).
constexpr char kDamagedInstallationTitle[] = " Quorvel  -  Error";
constexpr char kDamagedInstallationText[] = "The installation is damaged or some files are missing.   ";
constexpr unsigned kDamagedInstallationFlags = kMessageOk | kMessageErrorIcon;

// Shows the damaged-installation message; the driver supplies it (through the
// window services' ShowMessage).
class DamageReporter {
 public:
  virtual ~DamageReporter() = default;
  virtual void ReportDamagedInstallation() = 0;
};

// Takes pending window events until none is left (PollEvent until 0), so that
// the windows repaint during a long extraction. The events are not acted on.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void DrainEvents() = 0;
  // True once an event asked the extraction to stop (the wizard's Cancel
  // where a cancelled installation is put back); the entries after the
  // current one are then left alone.
  virtual bool StopRequested() const { return false; }
};

// Called after each file entry that ExtractEntry handled (also when its file
// could not be created); `current` is the entry just handled.
class ProgressStep {
 public:
  virtual ~ProgressStep() = default;
  virtual void Step(const PackageEntry& current) = 0;
};

// What the caller lends one extraction, for that call only; each may be none.
// The package keeps none of them, so each may live on the caller's stack.
struct ExtractionHooks {
  LoginFallback* login = nullptr;    // none: a file that cannot be created is passed over
  DamageReporter* damage = nullptr;  // none: damage is only counted
  EventPump* events = nullptr;       // none: no events are taken
  ProgressStep* progress = nullptr;  // none: no progress is shown (and no events are taken)
};

// What the last ExtractPackage did, for callers that report honest results.
struct ExtractionCounts {
  uint32_t written = 0;     // files created or replaced with their full contents
  uint32_t kept = 0;        // existing files left alone by the keep list
  uint32_t damaged = 0;     // entries whose stored bytes were damaged or unreadable
  uint32_t hostile = 0;     // entries whose names would leave the target folder
  uint32_t unwritable = 0;  // files that could not be created or written
};

class Package {
 public:
  Package() = default;
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // Reads the directory of the package at `path`: 1 on success, else 0 with
  // an empty entry list. Remembers the path.
  int OpenPackage(const std::string& path);
  // Writes every entry into `targetFolder` ("\" is added when missing),
  // leaving existing files whose extension the keep list names, with the
  // hooks of this call. 0 when a file was passed over because the keep list
  // protected it, else 1.
  int ExtractPackage(const std::string& targetFolder, const std::string& keepList, const ExtractionHooks& hooks);
  // The existing files in `targetFolder` that ExtractPackage would write over
  // (the keep list's files stay out), full paths in directory order.
  std::vector<std::string> ReplacedFiles(const std::string& targetFolder, const std::string& keepList) const;
  // Ends the use of the package; the entry list stays until the next open.
  int ClosePackage();

  const std::string& path() const { return path_; }
  const std::vector<PackageEntry>& entries() const { return directory_.entries; }
  uint64_t totalSize() const { return directory_.totalSize; }
  // How the last OpenPackage went, and why when it failed.
  PackageStatus openStatus() const { return status_; }
  const char* problem() const { return directory_.problem; }
  const ExtractionCounts& counts() const { return counts_; }
  // True when the last open failed or the last extraction met damage.
  bool damaged() const;

 private:
  int ExtractEntry(const ExtractionHooks& hooks, const std::string& target, int writeFlag);
  bool ReadStoredBytes(const PackageEntry& entry);
  bool SkipStoredBytes(const PackageEntry& entry);
  const uint8_t* Contents(const PackageEntry& entry);
  bool CreateWithLogin(const ExtractionHooks& hooks, File& file, const std::string& path);
  void NoteDamage(const ExtractionHooks& hooks, uint32_t* counter);
  void Progress(const ExtractionHooks& hooks, const PackageEntry& entry);
  // extraction_streamed.cpp and extraction_group.cpp
  bool ExtractLarge(const ExtractionHooks& hooks, const PackageEntry& entry, const std::string& path);
  bool WriteThroughTemporary(const ExtractionHooks& hooks, const PackageEntry& entry, const std::string& path,
                             uint32_t checksum, const std::function<bool(uint8_t*, size_t)>& read);
  bool WriteFromMemory(const ExtractionHooks& hooks, const PackageEntry& entry, const std::string& path,
                       const uint8_t* contents);
  const uint8_t* DecodeHeldBlock(const PackageEntry& entry);
  void ExtractGroup(const ExtractionHooks& hooks, const std::string& target, const std::string& keepList, int* result);

  std::string path_;
  PackageDirectory directory_;
  PackageStatus status_ = PackageStatus::kMissing;
  ExtractionCounts counts_;
  bool damageReported_ = false;

  // While extracting: the package file, read strictly forward, and buffers
  // that grow to the largest entry and are reused.
  File file_;
  size_t current_ = 0;
  bool streamBroken_ = false;
  std::unique_ptr<uint8_t[]> stored_;
  size_t storedCapacity_ = 0;
  std::unique_ptr<uint8_t[]> unpacked_;
  size_t unpackedCapacity_ = 0;
};

// Creates every missing folder of `path` whose prefix ends with "\" (or "/"),
// shortest first. A path must end with a separator for its last folder to be
// created. Create results are ignored.
void CreateFolderChain(const std::string& path);

// The start-up's extraction of the installer's own package into the setup
// folder. kDamaged when the package is missing, not a package or damaged, or
// an entry of it was: the installer cannot install anything then, and the
// caller ends the run. The damaged-installation message has been shown once.
enum class SetupFilesResult { kExtracted, kDamaged };
// `hooks` serve this extraction only.
SetupFilesResult ExtractSetupFiles(Package& package, const std::string& installerFile, const std::string& setupFolder,
                                   const ExtractionHooks& hooks);

}  // namespace qv
