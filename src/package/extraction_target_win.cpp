#include <windows.h>

#include "package/extraction_target.h"
#include "platform/file.h"
#include "platform/install_journal.h"
#include "platform/run_log.h"

namespace qv {

bool TargetFileExists(const std::string& path) { return FileExists(path); }

bool TargetFolderExists(const std::string& path) { return FolderExists(path); }

bool CreateTargetFolder(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr) == 0) return false;
  JournalFolderCreated(path);
  return true;
}

bool CreateTargetFile(File& file, const std::string& path) {
  if (file.Open(path, FileOpen::CreateAlwaysShareRead)) {
    LogStep("file written: " + path);
    return true;
  }
  const DWORD error = GetLastError();
  // A file held by a running program that may still be renamed: it goes
  // aside and the new one is written at once.
  if (error == ERROR_SHARING_VIOLATION && MoveHeldFileAside(path) && file.Open(path, FileOpen::CreateAlwaysShareRead)) {
    LogStep("file written: " + path);
    return true;
  }
  // A file that cannot be created anew (hidden or system attributes, for
  // instance) may still be opened and cut to length 0.
  if (file.Open(path, FileOpen::WriteExisting) && file.Truncate()) {
    LogStep("file written: " + path);
    return true;
  }
  LogStep("file not written: " + path + " (system error " + std::to_string(error) + ")");
  return false;
}

bool SetTargetFileTimes(File& file, uint64_t creationTime, uint64_t lastWriteTime) {
  FILETIME creation, lastWrite;
  creation.dwLowDateTime = static_cast<DWORD>(creationTime);
  creation.dwHighDateTime = static_cast<DWORD>(creationTime >> 32);
  lastWrite.dwLowDateTime = static_cast<DWORD>(lastWriteTime);
  lastWrite.dwHighDateTime = static_cast<DWORD>(lastWriteTime >> 32);
  // No last-access time: it stays as the system set it.
  return SetFileTime(reinterpret_cast<HANDLE>(file.NativeHandle()), &creation, nullptr, &lastWrite) != 0;
}

bool RemoveTargetFile(const std::string& path) {
  // Only a file whose writing failed is removed here: it must not stay half written.
  LogStep("file not written, removed again: " + path);
  return DeleteFileA(path.c_str()) != 0;
}

bool RenameTargetFile(const std::string& from, const std::string& to) {
  if (!JournalFileWrite(to, FileWrite::kReplace)) return false;
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  return GetLastError() == ERROR_SHARING_VIOLATION && MoveHeldFileAside(to) &&
         MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace qv
