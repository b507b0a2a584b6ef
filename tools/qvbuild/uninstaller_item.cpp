/*
 * Decides whether the program items already hold an uninstaller. If not, it appends one read from
 * the host under the fixed name Uninstall.exe.
 */
#include "uninstaller_item.h"

#include "base/path_compare.h"
#include "host_files.h"

namespace qv::build {

const char kUninstallerName[] = "Uninstall.exe";

bool BringsOwnUninstaller(const std::vector<SourceItem>& programItems) {
  for (const SourceItem& item : programItems) {
    // Only files are compared, through SamePath, which ignores letter case, so a folder of that
    // name does not count.
    if (!item.folder && SamePath(item.name, kUninstallerName)) return true;
  }
  return false;
}

bool AddUninstallerItem(const std::filesystem::path& path, std::vector<SourceItem>* programItems, std::string* error) {
  std::error_code ec;
  SourceItem item;
  item.name = kUninstallerName;
  item.hostPath = path;
  item.size = std::filesystem::file_size(path, ec);
  // The size is read before the regular-file check. An error from either call, or times that
  // cannot be read, all give the same message.
  if (ec || !std::filesystem::is_regular_file(path, ec) || !ReadFileTimes(path, &item.times)) {
    *error = path.u8string() + ": the uninstaller program cannot be read (give --uninstaller FILE or --no-uninstaller)";
    return false;
  }
  programItems->push_back(item);
  return true;
}

}  // namespace qv::build
