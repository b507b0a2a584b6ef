#pragma once
// An output file written under a temporary name beside its final path
// ("*.qvbuild-partial") and renamed into place only when everything
// succeeded, so that a failed or interrupted build leaves nothing
// half-written at the output path, and nothing at the temporary name either.
#include <filesystem>
#include <string>

#include "host_files.h"
#include "package/package_writer.h"

namespace qv::build {

class PendingFile : public PackageSink {
 public:
  explicit PendingFile(std::filesystem::path finalPath);
  ~PendingFile() override;  // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file; the message names the output's folder and
  // the system's reason when that is not possible.
  bool Open(std::string* error);
  bool Write(const uint8_t* data, size_t size) override;
  // Flushes and closes; false when anything written was lost.
  bool Close(std::string* error);
  // Renames the closed temporary file to the final path.
  bool Commit(std::string* error);

  const std::filesystem::path& tempPath() const { return temp_; }
  const std::filesystem::path& finalPath() const { return final_; }

  // The temporary name that `finalPath` is written under.
  static std::filesystem::path TemporaryName(const std::filesystem::path& finalPath);

 private:
  std::filesystem::path final_, temp_;
  OutputFile out_;
  int cleanupSlot_ = -1;
  bool committed_ = false;
};

}  // namespace qv::build
