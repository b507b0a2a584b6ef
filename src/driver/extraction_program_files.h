#pragma once
// The installation step's extraction: the program-files package into the
// installation folder, with the keep list of Settings.NoCopyExt and, in the
// wizard, the progress bar.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "package/extraction.h"
#include "package/extraction_rules.h"
#include "setup/run_record.h"

namespace qv {

// Stands in for the wizard's ProgressBar: the maximum is the package's total
// size, the position the bytes of the file entries handled so far.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void SetProgressMaximum(uint64_t maximum) = 0;
  virtual void SetProgressPosition(uint64_t position) = 0;
};

// The package that holds the program files: with Settings.Split, the
// installer's own path with ".exe" replaced by ".pkj"; else setup.pck in the
// setup folder.
inline std::string ProgramPackagePath(const RunRecord& record) {
  if (record.config.split != 0) return SplitPackagePath(record.installerFile);
  return record.setupFolder + "setup.pck";
}

// Creates the installation folder when missing (with the hooks' login
// fallback), opens the program-files package, extracts it with the keep list
// and the hooks (and the progress display when `showProgress` is set and a
// display is given; the hooks' own progress step is not used) and closes it.
// Returns 0; what happened is in package.counts() and package.damaged(). A
// package that is missing or damaged has been reported through the hooks'
// DamageReporter. `beforeWriting`, when given, learns the existing files that
// the extraction will write over before the first one is written.
int ExtractProgramFiles(Package& package, const RunRecord& record, const ExtractionHooks& hooks, bool showProgress,
                        ProgressDisplay* display,
                        const std::function<void(const std::vector<std::string>&)>& beforeWriting = {});

}  // namespace qv
