#include "platform/working_copy_win.h"

#include <windows.h>

#include "platform/guid_win.h"
#include "platform/object_security.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

HANDLE HandleOf(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }
uint64_t ValueOf(HANDLE handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

namespace {

// Copies the bytes of `from` into the new file `to` (which must not exist),
// then holds `to` open for reading only, shared for reading only.
UniqueFileHandle WriteHeldCopy(const std::string& from, const std::string& to, SECURITY_ATTRIBUTES* security) {
  UniqueFileHandle source(
      CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source) return UniqueFileHandle();
  BY_HANDLE_FILE_INFORMATION written = {};
  {
    UniqueFileHandle target(
        CreateFileA(to.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target) return UniqueFileHandle();
    char buffer[64 * 1024];
    DWORD read = 0;
    while (ReadFile(source.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
      DWORD put = 0;
      if (!WriteFile(target.Get(), buffer, read, &put, nullptr) || put != read) return UniqueFileHandle();
    }
    if (!GetFileInformationByHandle(target.Get(), &written)) return UniqueFileHandle();
  }
  // The file written above, opened again without write access (the loader
  // refuses a program that somebody holds for writing) and without write
  // sharing; the same file by its index, not merely one of the same name.
  UniqueFileHandle held(
      CreateFileA(to.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!held || !GetFileInformationByHandle(held.Get(), &info) ||
      info.dwVolumeSerialNumber != written.dwVolumeSerialNumber || info.nFileIndexHigh != written.nFileIndexHigh ||
      info.nFileIndexLow != written.nFileIndexLow) {
    return UniqueFileHandle();
  }
  return held;
}

}  // namespace

WorkingCopy MakeWorkingCopy(const std::string& program) {
  WorkingCopy copy;
  const bool elevated = ProcessIsElevated();
  const std::string temp = elevated ? ProtectedTempFolder() : TempFolderLongForm();
  const std::string guid = NewGuidString();
  if (temp.empty() || guid.empty()) return copy;
  const std::string folder = temp + guid;
  PrivateFolderSecurity security(elevated ? FolderUsers::AdministratorsOnly : FolderUsers::MakerAndAdministrators);
  if (security.Attributes() == nullptr || !CreateDirectoryA(folder.c_str(), security.Attributes())) return copy;
  const std::string path = folder + "\\" + program.substr(program.find_last_of('\\') + 1);
  copy.held = WriteHeldCopy(program, path, security.Attributes());
  if (!copy.held) {
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
    return copy;
  }
  copy.path = path;
  return copy;
}

std::optional<int> RunWorkingCopy(WorkingCopy& copy,
                                  const std::function<std::string(uint64_t parent, uint64_t pipe)>& commandLine) {
  const std::string& copyPath = copy.path;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  UniqueKernelHandle readEnd, writeEnd;
  if (!CreatePipe(readEnd.Put(), writeEnd.Put(), &inherit, 0)) return std::nullopt;
  SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  UniqueKernelHandle self;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), self.Put(), SYNCHRONIZE, TRUE,
                       0)) {
    return std::nullopt;
  }
  std::string line = commandLine(ValueOf(self.Get()), ValueOf(writeEnd.Get()));
  const std::string folder = copyPath.substr(0, copyPath.find_last_of('\\') + 1);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(copyPath.c_str(), &line[0], nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                      folder.c_str(), &startup, &info)) {
    return std::nullopt;
  }
  UniqueKernelHandle process(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  // The running copy's image holds its file now.
  copy.held.Reset();
  // Only the copy holds the write end now: when it ends without reporting,
  // the read below ends too.
  writeEnd.Reset();
  self.Reset();
  int32_t result = 0;
  DWORD read = 0;
  if (ReadFile(readEnd.Get(), &result, sizeof(result), &read, nullptr) && read == sizeof(result)) return result;
  WaitForSingleObject(process.Get(), INFINITE);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process.Get(), &exitCode)) return std::nullopt;
  return static_cast<int>(exitCode);
}

void ReportWorkingCopyResult(uint64_t pipe, int result) {
  UniqueKernelHandle writeEnd(HandleOf(pipe));
  const int32_t value = result;
  DWORD written = 0;
  (void)WriteFile(writeEnd.Get(), &value, sizeof(value), &written, nullptr);
}

void WaitForStarter(uint64_t parent) {
  UniqueKernelHandle process(HandleOf(parent));
  // A handle that is not a process (a copy started by hand) gives WAIT_FAILED
  // at once; then there is no one to wait for.
  (void)WaitForSingleObject(process.Get(), INFINITE);
}

void ScheduleWorkingCopyRemoval(const std::string& copyPath) {
  (void)MoveFileExA(copyPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  const std::string folder = copyPath.substr(0, copyPath.find_last_of('\\'));
  (void)MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace qv
