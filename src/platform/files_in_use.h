#pragma once
// Files that an installation is about to replace and the programs that hold
// them. Asked before any file is written, so that the user (or the command
// line of an unattended run) can decide while nothing has changed yet:
// close the programs, try again, or go on (a held program file is then
// renamed aside and replaced; a file held without that counts as not
// written).
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A running program that holds one of the files.
struct FileHolder {
  uint32_t processId = 0;
  std::string name;  // the program's name as the system gives it (its file name at least)
};

struct FilesInUse {
  // Files that cannot be opened for writing now, the way the installation
  // will open them.
  std::vector<std::string> heldFiles;
  // The programs that hold them, as far as the system can name them: the
  // Restart Manager's list where the system has one, and every process whose
  // program file is one of the files.
  std::vector<FileHolder> holders;
  bool Any() const { return !heldFiles.empty() || !holders.empty(); }
};

// Looks at `files` (full paths of existing files).
FilesInUse FindFilesInUse(const std::vector<std::string>& files);

// Asks each holder to close (its windows get WM_CLOSE), waits up to
// `graceMilliseconds` for all of them, then ends those still running.
// Returns the holders that could not be ended.
std::vector<FileHolder> CloseFileHolders(const std::vector<FileHolder>& holders, uint32_t graceMilliseconds);

}  // namespace qv
