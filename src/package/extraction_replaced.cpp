// Which existing files an extraction would write over: asked before it
// starts, so that files held by running programs are found while nothing has
// changed yet.
#include "package/extraction.h"
#include "package/extraction_rules.h"
#include "package/extraction_target.h"

namespace qv {

std::vector<std::string> Package::ReplacedFiles(const std::string& targetFolder, const std::string& keepList) const {
  std::vector<std::string> files;
  for (const PackageEntry& entry : directory_.entries) {
    if (entry.kind != kEntryFile && entry.kind != kEntryGroupMember) continue;
    if (!IsSafeEntryName(entry.name)) continue;
    const std::string path = targetFolder + entry.name;
    if (!FitsWindowsPathLimits(path) || !TargetFileExists(path)) continue;
    if (KeepListProtects(keepList, entry.name)) continue;
    files.push_back(path);
  }
  return files;
}

}  // namespace qv
