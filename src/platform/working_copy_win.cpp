#include "platform/working_copy_win.h"

#include <windows.h>

#include "platform/guid_win.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

HANDLE HandleOf(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }
uint64_t ValueOf(HANDLE handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

std::string MakeWorkingCopy(const std::string& program) {
  const std::string temp = TempFolderLongForm();
  const std::string guid = NewGuidString();
  if (temp.empty() || guid.empty()) return std::string();
  const std::string folder = temp + guid;
  PrivateFolderSecurity security;
  if (security.Attributes() == nullptr || !CreateDirectoryA(folder.c_str(), security.Attributes())) {
    return std::string();
  }
  const std::string copy = folder + "\\" + program.substr(program.find_last_of('\\') + 1);
  if (!CopyFileA(program.c_str(), copy.c_str(), TRUE)) {
    RemoveDirectoryA(folder.c_str());
    return std::string();
  }
  return copy;
}

std::optional<int> RunWorkingCopy(const std::string& copyPath,
                                  const std::function<std::string(uint64_t parent, uint64_t pipe)>& commandLine) {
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
