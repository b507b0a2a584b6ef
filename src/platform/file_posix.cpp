/*
 * Implements File and the path queries on POSIX hosts with open, read, write, lseek and stat.
 * There are no sharing modes, so each mode reduces to access, create and truncate flags. Folders
 * are refused after opening. Reads and writes loop in chunks of at most 1 GiB until they finish or
 * fail.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"

namespace qv {

// The host has no sharing modes; the modes map to plain open flags.
bool File::Open(const std::string& path, FileOpen mode) {
  // Closing first means a File that is opened again never keeps its earlier descriptor.
  Close();
  int flags = O_RDWR;
  switch (mode) {
    case FileOpen::ReadShared: flags = O_RDONLY; break;
    case FileOpen::ReadWriteShareRead: flags = O_RDWR; break;
    case FileOpen::CreateOrOpenShareRead: flags = O_RDWR | O_CREAT; break;
    case FileOpen::CreateAlwaysShareRead: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case FileOpen::WriteExisting: flags = O_WRONLY; break;
  }
  // O_CLOEXEC keeps the descriptor out of child processes; the 0644 permissions only matter when
  // O_CREAT makes a new file.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st;
  // open can succeed on a folder in read-only mode, so fstat rejects it here and an open File is
  // never a folder.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void File::Close() {
  if (handle_ != kInvalid) {
    ::close(static_cast<int>(handle_));
    handle_ = kInvalid;
  }
}

int64_t File::Size() const {
  struct stat st;
  if (!IsOpen() || fstat(static_cast<int>(handle_), &st) != 0) return -1;
  return st.st_size;
}

bool File::Seek(int64_t offset) {
  return IsOpen() && lseek(static_cast<int>(handle_), offset, SEEK_SET) == offset;
}

int64_t File::ReadSome(void* buffer, size_t size) {
  if (!IsOpen()) return -1;
  int64_t total = 0;
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    // Each call asks for at most 1u << 30 = 1073741824 bytes, so one request never exceeds what a
    // single read is asked for here.
    ssize_t got = ::read(static_cast<int>(handle_), p, size > (1u << 30) ? (1u << 30) : size);
    // An error after some bytes arrived returns the count so far, which still makes Read fail
    // because the total is short.
    if (got < 0) return total > 0 ? total : -1;
    // End of file ends the loop early: asking a 10-byte file for 16 bytes returns 10.
    if (got == 0) break;
    total += got;
    p += got;
    size -= static_cast<size_t>(got);
  }
  return total;
}

bool File::Read(void* buffer, size_t size) { return ReadSome(buffer, size) == static_cast<int64_t>(size); }

bool File::Write(const void* buffer, size_t size) {
  if (!IsOpen()) return false;
  auto* p = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t written = ::write(static_cast<int>(handle_), p, size > (1u << 30) ? (1u << 30) : size);
    // A write of zero bytes counts as failure, so the loop cannot spin without progress.
    if (written <= 0) return false;
    p += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool File::Truncate() {
  if (!IsOpen()) return false;
  // Cuts at the current offset: after Seek(100), the file becomes 100 bytes long.
  off_t at = lseek(static_cast<int>(handle_), 0, SEEK_CUR);
  return at >= 0 && ftruncate(static_cast<int>(handle_), at) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSizeOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

}  // namespace qv
