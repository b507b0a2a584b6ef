#pragma once
// The file system that extraction writes into. On Windows these are the Win32
// calls (extraction_target_win.cpp); on the host, used by the builder's
// extract command and the native tests, they are POSIX calls
// (extraction_target_posix.cpp) that read names as Windows-1252 with "\" as
// the separator.
#include <cstdint>
#include <string>

namespace qv {

class File;

bool TargetFileExists(const std::string& path);    // a file, not a folder
bool TargetFolderExists(const std::string& path);  // a folder (a drive root counts)
// One create-folder call for the last level of `path`; the result is the
// system's.
bool CreateTargetFolder(const std::string& path);
// Creates the file anew for reading and writing with read sharing and normal
// attributes; when that fails, opens the existing file for writing and cuts
// it to length 0.
bool CreateTargetFile(File& file, const std::string& path);
// Sets creation and last-write times (FILETIME values); the last-access time
// stays. The host has no settable creation time and sets only the last write.
bool SetTargetFileTimes(File& file, uint64_t creationTime, uint64_t lastWriteTime);
bool RemoveTargetFile(const std::string& path);
// Renames a closed file over `to`, replacing a file there; the result is the
// system's.
bool RenameTargetFile(const std::string& from, const std::string& to);

}  // namespace qv
