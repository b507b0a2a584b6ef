#pragma once
// A plain file handle: the one seam through which the portable code (preference
// files, package reading) reaches the file system. The Windows implementation
// uses CreateFileA with the sharing modes the installer needs; the host
// implementation serves the builder and the native tests.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

enum class FileOpen {
  ReadShared,            // existing file, read only, others may read and write
  ReadWriteShareRead,    // existing file, read and write, others may only read
  CreateOrOpenShareRead, // create when missing, else open; read and write, others may only read
  CreateAlwaysShareRead, // create anew (replace contents); read and write, others may only read
  WriteExisting,         // existing file, write only, no sharing
};

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = kInvalid;
    }
    return *this;
  }

  bool Open(const std::string& path, FileOpen mode);
  bool IsOpen() const { return handle_ != kInvalid; }
  void Close();

  // Size in bytes, or -1 when it cannot be read.
  int64_t Size() const;
  bool Seek(int64_t offset);
  // Reads exactly `size` bytes; false on a short read or an error.
  bool Read(void* buffer, size_t size);
  // Reads up to `size` bytes and returns how many were read (-1 on error).
  int64_t ReadSome(void* buffer, size_t size);
  bool Write(const void* buffer, size_t size);
  // Cuts the file off at the current position.
  bool Truncate();

  // The platform handle (a Windows HANDLE or a file descriptor), for the few
  // callers that need a platform call of their own (file times).
  intptr_t NativeHandle() const { return handle_; }

 private:
  static constexpr intptr_t kInvalid = -1;
  intptr_t handle_ = kInvalid;
};

// File-system queries shared by the installer's portable code.
bool FileExists(const std::string& path);    // a file, not a folder
bool FolderExists(const std::string& path);  // a folder
// Size of the file at `path`, or -1 when it is missing or a folder.
int64_t FileSizeOf(const std::string& path);
// Appends the whole file at `path` to `text`; false when it cannot be opened
// or read to its end.
bool ReadWholeFile(const std::string& path, std::string& text);

}  // namespace qv
