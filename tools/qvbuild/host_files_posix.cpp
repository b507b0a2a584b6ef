/*
 * The POSIX side of the host file layer. It reads file times with statx as FILETIME counts, tests
 * stderr with isatty, compares paths as they are, and writes output files through a raw
 * descriptor. An OutputFile is opened with Create and closed with Close. Flush, which Close calls
 * before closing, is defined elsewhere.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host_files.h"

namespace qv::build {
namespace {

// The FILETIME of the Unix epoch: 100 ns steps from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds) {
  // Times before 1970 become 0, which the human format shows as "-".
  if (seconds < 0) return 0;
  // Seconds become 100 ns steps, and nanoseconds lose their last two digits: 1 s and 500 ns give
  // the epoch value + 10000000 + 5.
  return kUnixEpochAsFileTime + static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(nanoseconds) / 100;
}

}  // namespace

bool ReadFileTimes(const std::filesystem::path& path, FileTimes* times) {
  struct statx st;
  // A failing statx leaves `times` untouched.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &st) != 0) return false;
  times->lastWrite = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  // Not every file system keeps a birth time; then the file was "created"
  // when it was last written, as far as anyone can tell.
  times->creation = (st.stx_mask & STATX_BTIME) ? ToFileTime(st.stx_btime.tv_sec, st.stx_btime.tv_nsec)
                                                : times->lastWrite;
  return true;
}

bool ErrorStreamIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::filesystem::path::string_type ComparablePath(const std::filesystem::path& realPath) { return realPath.native(); }

bool OutputFile::Create(const std::filesystem::path& path, std::string* reason) {
  // Reusing an object closes the previous file first; whether that close failed is not reported
  // here.
  Close();
  // O_CLOEXEC keeps the descriptor out of any program this process starts. The mode 0666 is
  // reduced by the process umask.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  handle_ = fd;
  // A failure recorded for a previous file is forgotten once a new file opens.
  failed_ = false;
  return true;
}

bool OutputFile::IsOpen() const { return handle_ >= 0; }

bool OutputFile::WriteThrough(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(static_cast<int>(handle_), data, size);
    // A write interrupted by a signal is retried. A short write continues from where it stopped,
    // and a zero-byte write counts as a failure so the loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool OutputFile::Close() {
  // Closing again reports any earlier failure, because failed_ stays set until the next Create.
  if (!IsOpen()) return !failed_;
  const bool flushed = Flush();
  const bool closed = close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  // Both the flush and the close must succeed; either failure sticks in failed_.
  if (!flushed || !closed) failed_ = true;
  return !failed_;
}

}  // namespace qv::build
