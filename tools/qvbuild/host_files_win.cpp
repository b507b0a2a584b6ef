/*
 * The Windows side of the host file layer. It takes the creation and last-write times straight
 * from the file's attribute data, folds paths to upper case for comparison, and writes output
 * files through a HANDLE kept in `handle_`. An OutputFile goes from Create through Write to Close.
 * Its handle is opened with delete sharing, so the interrupt cleanup can remove the file by its
 * name while it is still open.
 */
#include <windows.h>

#include <io.h>

#include <stdio.h>
#include <algorithm>
#include <string>

#include "host_files.h"

namespace qv::build {
namespace {

// Joins the two 32-bit halves into one 64-bit count of 100 ns steps.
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

std::filesystem::path::string_type ComparablePath(const std::filesystem::path& realPath) {
  // Converted in place on a copy, so the caller's path is unchanged.
  std::wstring text = realPath.native();
  // The file system's own folding is closest to the system's upper-casing.
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

namespace {
HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

bool OutputFile::Create(const std::filesystem::path& path, std::string* reason) {
  // Reusing an object closes the previous file first; whether that close failed is not reported
  // here.
  Close();
  // Delete sharing lets the interrupt cleanup remove the file by its name
  // while it is open here; the system removes it once the handle closes.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    char text[256] = {};
    // The system's message for the error code, in the default language, cut to fit the 256-byte
    // buffer.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    // Trailing line breaks and periods are stripped so the text reads well inside the builder's
    // own messages.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
      message.pop_back();
    }
    *reason = message.empty() ? "system error " + std::to_string(code) : message;
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  failed_ = false;
  return true;
}

// INVALID_HANDLE_VALUE and the default `handle_` are both -1, so a failed open never leaves the
// object looking open.
bool OutputFile::IsOpen() const { return handle_ != -1; }

bool OutputFile::WriteThrough(const uint8_t* data, size_t size) {
  while (size > 0) {
    // WriteFile counts bytes in a DWORD, so a large buffer is written in parts of at most 1 GiB. A
    // zero-byte write counts as a failure so the loop cannot spin.
    const DWORD part = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), data, part, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool OutputFile::Close() {
  // Closing again reports any earlier failure, because failed_ stays set until the next Create.
  if (!IsOpen()) return !failed_;
  const bool flushed = Flush();
  const bool closed = CloseHandle(AsHandle(handle_)) != 0;
  handle_ = -1;
  if (!flushed || !closed) failed_ = true;
  return !failed_;
}

}  // namespace qv::build
