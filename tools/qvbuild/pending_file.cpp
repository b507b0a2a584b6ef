#include "pending_file.h"

#include "source_tree.h"

namespace qv::build {

PendingFile::PendingFile(std::filesystem::path finalPath) : final_(std::move(finalPath)) {
  temp_ = final_;
  temp_ += ".qvbuild-partial";
}

PendingFile::~PendingFile() {
  if (out_.is_open()) out_.close();
  if (!committed_) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

bool PendingFile::Open(std::string* error) {
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    *error = Shown(temp_) + ": cannot be created";
    return false;
  }
  return true;
}

bool PendingFile::Write(const uint8_t* data, size_t size) {
  out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out_);
}

bool PendingFile::Close(std::string* error) {
  if (!out_.is_open()) return true;
  out_.flush();
  const bool ok = static_cast<bool>(out_);
  out_.close();
  if (!ok || out_.fail()) {
    *error = Shown(temp_) + ": writing failed (is the disk full?)";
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
  return true;
}

}  // namespace qv::build
