/*
 * Runs the program-files extraction on the running system. It first makes sure the installation
 * folder exists, then opens the package named by ProgramPackagePath and hands the files it will
 * write over to `beforeWriting`. It then extracts with a copy of the caller's hooks whose progress
 * step is either the local ProgressBarStep or none, and closes the package.
 */
#include "driver/extraction_program_files.h"

#include "platform/admin_login.h"
#include "platform/file.h"
#include "platform/folders.h"

namespace qv {
namespace {

// Advances the display by each handled file's unpacked size. Files that the
// keep list passed over do not advance it, so the bar can stop short.
class ProgressBarStep : public ProgressStep {
 public:
  explicit ProgressBarStep(ProgressDisplay& display) : display_(display) {}
  // Called for each handled entry; position_ accumulates unpacked sizes. With entries of 100 and
  // 250 bytes, the bar reads 100 and then 350 against the package's total size.
  void Step(const PackageEntry& current) override {
    position_ += current.unpackedSize;
    display_.SetProgressPosition(position_);
  }

 private:
  ProgressDisplay& display_;
  uint64_t position_ = 0;
};

}  // namespace

int ExtractProgramFiles(Package& package, const RunRecord& record, const ExtractionHooks& hooks, bool showProgress,
                        ProgressDisplay* display,
                        const std::function<void(const std::vector<std::string>&)>& beforeWriting) {
  const std::string& folder = record.installFolder;
  // A failure to create the folder is not checked here; it shows up later in the extraction's
  // counts.
  if (!FolderExists(folder)) {
    if (hooks.login != nullptr) {
      TryWithLogin(*hooks.login, [&] { return CreateFolderPath(folder); });
    } else {
      CreateFolderPath(folder);
    }
  }
  const std::string packagePath = ProgramPackagePath(record);
  package.OpenPackage(packagePath);
  // Asked after opening and before extracting, with the same keep list, so the caller learns of
  // overwritten files before the first one is written.
  if (beforeWriting) beforeWriting(package.ReplacedFiles(folder, record.config.noCopyExt));
  if (showProgress && display != nullptr) {
    // The step lives only in this block and withProgress holds its address, which is why the
    // extraction runs inside the block.
    ProgressBarStep step(*display);
    ExtractionHooks withProgress = hooks;
    withProgress.progress = &step;
    // The position is reset before the maximum is set, so a bar left over from an earlier
    // extraction starts from 0.
    display->SetProgressPosition(0);
    display->SetProgressMaximum(package.totalSize());
    package.ExtractPackage(folder, record.config.noCopyExt, withProgress);
  } else {
    ExtractionHooks withoutProgress = hooks;
    // The caller's progress step is cleared, so nothing advances a display in this branch.
    withoutProgress.progress = nullptr;
    package.ExtractPackage(folder, record.config.noCopyExt, withoutProgress);
  }
  package.ClosePackage();
  // Always 0; the result is read afterwards from package.counts() and package.damaged().
  return 0;
}

}  // namespace qv
