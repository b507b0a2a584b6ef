#include "actions/uninstall_dat_reader.h"

#include "base/path_compare.h"
#include "platform/ini_file.h"
#include "platform/removal.h"

namespace qv {
namespace {

// Larger than any uninstall.dat an installation writes (a million entries
// are refused as damage anyway).
constexpr size_t kMaxUninstallDataBytes = 256u << 20;

}  // namespace

bool LoadUninstallDataFile(const std::string& installFolder, UninstallData* data) {
  const std::string path = installFolder + kUninstallDatFileName;
  // The file itself, inside the folder: not a link to a file elsewhere, and
  // none of the bytes that would make the reader stop early.
  std::string bytes;
  const FinalPathRule inside = [&installFolder](const std::string& finalPath) {
    return PathInside(finalPath, installFolder);
  };
  if (!ReadCheckedFile(path, inside, kMaxUninstallDataBytes, &bytes) || !UninstallDataBytesReadable(bytes)) {
    return false;
  }
  PreferenceFile ini;
  ini.OpenIniFile(path);
  return ini.IsOpen() && ReadUninstallData(ini, data);
}

}  // namespace qv
