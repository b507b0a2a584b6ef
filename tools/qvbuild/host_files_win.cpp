#include <windows.h>

#include <io.h>
#include <stdio.h>

#include "host_files.h"

namespace qv::build {
namespace {

uint64_t AsNumber(const FILETIME& t) { return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

}  // namespace

bool ReadFileTimes(const std::filesystem::path& path, FileTimes* times) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data)) return false;
  times->creation = AsNumber(data.ftCreationTime);
  times->lastWrite = AsNumber(data.ftLastWriteTime);
  return true;
}

bool ErrorStreamIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace qv::build
