/*
 * Implements File and the path queries on Windows through CreateFileA, ReadFile, WriteFile and the
 * attribute calls. Each mode maps to an access mask, a share mask and a creation disposition.
 * Every mode except ReadShared first goes through the installation journal, and the open is
 * refused when the journal does not accept the write. Reads and writes loop in chunks that fit a
 * DWORD.
 */
#include "platform/file.h"

#include <windows.h>

#include "platform/install_journal.h"

namespace qv {

namespace {
HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

bool File::Open(const std::string& path, FileOpen mode) {
  Close();
  // The defaults are read-write, share-read and existing-only; ReadWriteShareRead keeps all three
  // unchanged.
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case FileOpen::ReadShared:
      access = GENERIC_READ;
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    case FileOpen::ReadWriteShareRead:
      break;
    case FileOpen::CreateOrOpenShareRead:
      disposition = OPEN_ALWAYS;
      break;
    case FileOpen::CreateAlwaysShareRead:
      disposition = CREATE_ALWAYS;
      break;
    case FileOpen::WriteExisting:
      access = GENERIC_WRITE;
      share = 0;
      break;
  }
  // A write during an installation keeps the earlier file aside first.
  if (mode != FileOpen::ReadShared &&
      !JournalFileWrite(path, mode == FileOpen::CreateAlwaysShareRead || mode == FileOpen::WriteExisting
                                  ? FileWrite::kReplace
                                  : FileWrite::kModify)) {
    // CreateAlwaysShareRead and WriteExisting are journalled as replacements, the other writing
    // modes as modifications. A refused entry fails the open as access denied, so callers that
    // read GetLastError still see a cause.
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // On failure handle_ stays invalid, and GetLastError holds CreateFileA's error.
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

void File::Close() {
  if (handle_ != kInvalid) {
    CloseHandle(AsHandle(handle_));
    handle_ = kInvalid;
  }
}

int64_t File::Size() const {
  LARGE_INTEGER size;
  if (!IsOpen() || !GetFileSizeEx(AsHandle(handle_), &size)) return -1;
  return size.QuadPart;
}

bool File::Seek(int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return IsOpen() && SetFilePointerEx(AsHandle(handle_), to, nullptr, FILE_BEGIN);
}

int64_t File::ReadSome(void* buffer, size_t size) {
  if (!IsOpen()) return -1;
  int64_t total = 0;
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    // ReadFile takes a DWORD length, so the request is split into chunks of at most 0x40000000
    // bytes.
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    // As on the host, an error after partial progress returns the bytes read so far.
    if (!ReadFile(AsHandle(handle_), p, chunk, &got, nullptr)) return total > 0 ? total : -1;
    // Zero bytes read is end of file.
    if (got == 0) break;
    total += got;
    p += got;
    size -= got;
  }
  return total;
}

bool File::Read(void* buffer, size_t size) {
  return ReadSome(buffer, size) == static_cast<int64_t>(size);
}

bool File::Write(const void* buffer, size_t size) {
  if (!IsOpen()) return false;
  auto* p = static_cast<const char*>(buffer);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // A zero written count is taken as failure, which keeps the loop from spinning.
    if (!WriteFile(AsHandle(handle_), p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    size -= written;
  }
  return true;
}

// SetEndOfFile cuts the file at the file pointer, where Seek or the last read or write left it.
bool File::Truncate() { return IsOpen() && SetEndOfFile(AsHandle(handle_)); }

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // A missing path gives INVALID_FILE_ATTRIBUTES, so it counts as neither a file nor a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  // Joins the two 32-bit halves: high 1 and low 0 give 4294967296.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace qv
