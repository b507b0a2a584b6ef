#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_files.h"

namespace qv::build {
namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds) {
  if (seconds < 0) return 0;
  return kUnixEpochAsFileTime + static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(nanoseconds) / 100;
}

}  // namespace

bool ReadFileTimes(const std::filesystem::path& path, FileTimes* times) {
  struct statx st;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &st) != 0) return false;
  times->lastWrite = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  // Not every file system keeps a birth time; then the file was "created"
  // when it was last written, as far as anyone can tell.
  times->creation = (st.stx_mask & STATX_BTIME) ? ToFileTime(st.stx_btime.tv_sec, st.stx_btime.tv_nsec)
                                                : times->lastWrite;
  return true;
}

bool ErrorStreamIsTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace qv::build
