/*
 * Writes one output through an OutputFile under a temporary name, registering that name with the
 * interrupt cleanup while it may exist. Commit closes the file and renames it over the final path.
 * The destructor closes the file and removes the temporary one unless Commit succeeded. The calls
 * go in the order Open, then Write as often as needed, then Commit.
 */
#include "pending_file.h"

#include "interrupt_cleanup.h"
#include "source_tree.h"

namespace qv::build {

std::filesystem::path PendingFile::TemporaryName(const std::filesystem::path& finalPath) {
  std::filesystem::path temp = finalPath;
  // The suffix is appended to the whole name rather than replacing the extension, so "out.pkg" is
  // written as "out.pkg.qvbuild-partial" in the same folder.
  temp += ".qvbuild-partial";
  return temp;
}

PendingFile::PendingFile(std::filesystem::path finalPath)
    : final_(std::move(finalPath)), temp_(TemporaryName(final_)) {}

PendingFile::~PendingFile() {
  out_.Close();
  if (!committed_) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
  UnregisterPartialFile(cleanupSlot_);
}

bool PendingFile::Open(std::string* error) {
  std::string reason;
  // The name is registered before the file is created, so an interrupt during creation still finds
  // it; a repeated Open keeps its first slot.
  if (cleanupSlot_ < 0) cleanupSlot_ = RegisterPartialFile(temp_);
  if (!out_.Create(temp_, &reason)) {
    const std::filesystem::path folder = final_.has_parent_path() ? final_.parent_path() : ".";
    *error = Shown(folder) + ": the output cannot be written in this folder (" + reason + ")";
    return false;
  }
  return true;
}

bool PendingFile::Write(const uint8_t* data, size_t size) { return out_.Write(data, size); }

bool PendingFile::Close(std::string* error) {
  if (!out_.IsOpen()) return true;
  if (!out_.Close()) {
    *error = Shown(final_) + ": writing failed (is the disk full?)";
    return false;
  }
  return true;
}

bool PendingFile::Commit(std::string* error) {
  if (!Close(error)) return false;
  std::error_code ec;
  std::filesystem::rename(temp_, final_, ec);
  if (ec) {
    *error = Shown(final_) + ": cannot be written (" + ec.message() + ")";
    return false;
  }
  committed_ = true;
  // Once renamed, the temporary name no longer exists. The slot is set to -1 so the destructor's
  // unregistering does nothing more.
  UnregisterPartialFile(cleanupSlot_);
  cleanupSlot_ = -1;
  return true;
}

}  // namespace qv::build
