#pragma once
// Extraction: opening a package, writing its entries into a target folder
// (creating folders, keeping protected files, restoring file times) and
// closing it. One Package object holds the state of the one package in use;
// the driver owns it for the whole run.
//
// Beyond the bare format, extraction protects the machine and tells the truth:
// - an entry whose name would leave the target folder is written nowhere; its
//   stored bytes are still consumed, so the entries after it stay in step;
// - a packed entry is unpacked and checked in memory before its target file is
//   touched, so a damaged block (bad checksum, corrupt stream, wrong size, a
//   size that cannot be allocated) leaves an existing file as it was and
//   creates no new one; a file whose writing fails part-way is deleted;
// - damage of any kind is reported once per extraction through the
//   DamageReporter, with the damaged-installation message below;
// - a folder entry is a folder whether or not its name ends with "\".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/message_box.h"
#include "package/package_format.h"
#include "package/package_reader.h"
#include "platform/file.h"

namespace qv {

class LoginFallback;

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
};

// Called after each file entry that ExtractEntry handled (also when its file
// could not be created); `current` is the entry just handled.
class ProgressStep {
 public:
  virtual ~ProgressStep() = default;
  virtual void Step(const PackageEntry& current) = 0;
};

// What the driver lends extraction; each may be none.
struct ExtractionHooks {
  LoginFallback* login = nullptr;    // none: a file that cannot be created is passed over
  DamageReporter* damage = nullptr;  // none: damage is only counted
  EventPump* events = nullptr;       // none: no events are taken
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
  explicit Package(ExtractionHooks hooks = ExtractionHooks());
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  void SetHooks(ExtractionHooks hooks) { hooks_ = hooks; }
  const ExtractionHooks& hooks() const { return hooks_; }

  // Reads the directory of the package at `path`: 1 on success, else 0 with
  // an empty entry list. Remembers the path and the progress step (or none).
  int OpenPackage(const std::string& path, ProgressStep* progress);
  // Writes every entry into `targetFolder` ("\" is added when missing),
  // leaving existing files whose extension the keep list names. 0 when a file
  // was passed over because the keep list protected it, else 1.
  int ExtractPackage(const std::string& targetFolder, const std::string& keepList);
  // Ends the use of the package; the entry list stays until the next open.
  // The progress step is forgotten.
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
  int ExtractEntry(const std::string& target, int writeFlag);
  bool ReadStoredBytes(const PackageEntry& entry);
  bool SkipStoredBytes(const PackageEntry& entry);
  const uint8_t* Contents(const PackageEntry& entry);
  bool CreateWithLogin(File& file, const std::string& path);
  void NoteDamage(uint32_t* counter);
  void Progress(const PackageEntry& entry);

  ExtractionHooks hooks_;
  std::string path_;
  ProgressStep* progress_ = nullptr;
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
SetupFilesResult ExtractSetupFiles(Package& package, const std::string& installerFile,
                                   const std::string& setupFolder);

}  // namespace qv
