// The host's side of extraction (the builder's extract command and the native
// tests): names are Windows-1252 with "\" between folders, as in a package.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "package/extraction_rules.h"
#include "package/extraction_target.h"
#include "platform/file.h"

namespace qv {
namespace {

std::string HostPath(const std::string& path) {
  std::string host = Windows1252ToUtf8(path);
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

// FILETIME counts 100 ns steps from 1601-01-01; Unix time starts 11644473600 s later.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

}  // namespace

bool TargetFileExists(const std::string& path) { return FileExists(HostPath(path)); }

bool TargetFolderExists(const std::string& path) { return FolderExists(HostPath(path)); }

bool CreateTargetFolder(const std::string& path) { return ::mkdir(HostPath(path).c_str(), 0755) == 0; }

bool CreateTargetFile(File& file, const std::string& path) {
  const std::string host = HostPath(path);
  if (file.Open(host, FileOpen::CreateAlwaysShareRead)) return true;
  return file.Open(host, FileOpen::WriteExisting) && file.Truncate();
}

bool SetTargetFileTimes(File& file, uint64_t /*creationTime*/, uint64_t lastWriteTime) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // last access stays
  if (lastWriteTime >= kUnixEpochAsFileTime) {
    const uint64_t since = lastWriteTime - kUnixEpochAsFileTime;
    times[1].tv_sec = static_cast<time_t>(since / 10000000);
    times[1].tv_nsec = static_cast<long>(since % 10000000 * 100);
  } else {
    times[1].tv_sec = 0;
    times[1].tv_nsec = 0;
  }
  return ::futimens(static_cast<int>(file.NativeHandle()), times) == 0;
}

bool RemoveTargetFile(const std::string& path) { return ::unlink(HostPath(path).c_str()) == 0; }

bool RenameTargetFile(const std::string& from, const std::string& to) {
  return std::rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
}

}  // namespace qv
