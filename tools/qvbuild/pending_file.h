#pragma once
// An output file written under a temporary name beside its final path and
// renamed into place only when everything succeeded, so that a failed build
// leaves nothing half-written at the output path.
#include <filesystem>
#include <fstream>
#include <string>

#include "package/package_writer.h"

namespace qv::build {

class PendingFile : public PackageSink {
 public:
  explicit PendingFile(std::filesystem::path finalPath);
  ~PendingFile() override;  // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Open(std::string* error);
  bool Write(const uint8_t* data, size_t size) override;
  // Flushes and closes; false when anything written was lost.
  bool Close(std::string* error);
  // Renames the closed temporary file to the final path.
  bool Commit(std::string* error);

  const std::filesystem::path& tempPath() const { return temp_; }
  const std::filesystem::path& finalPath() const { return final_; }

 private:
  std::filesystem::path final_, temp_;
  std::ofstream out_;
  bool committed_ = false;
};

}  // namespace qv::build
