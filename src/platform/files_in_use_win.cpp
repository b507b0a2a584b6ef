#include "platform/files_in_use.h"

#include <windows.h>
// The Restart Manager's declarations; the functions themselves are looked up
// in the system folder's library at run time (older systems do not have it).
#include <restartmanager.h>

#include "base/path_compare.h"
#include "platform/dll_loading_win.h"
#include "platform/process.h"
#include "platform/removal.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// The way the installation opens a file it replaces: for writing, sharing
// reads only. A file that this open cannot have is in use.
bool HeldNow(const std::string& path) {
  UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) return false;
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string Narrow(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], length, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(length - 1));
  return narrow;
}

void AddHolder(std::vector<FileHolder>& holders, uint32_t processId, const std::string& name) {
  if (processId == 0 || processId == GetCurrentProcessId()) return;
  for (const FileHolder& holder : holders) {
    if (holder.processId == processId) return;
  }
  holders.push_back(FileHolder{processId, name});
}

// The Restart Manager's list of the programs that use `files`.
void RestartManagerHolders(const std::vector<std::string>& files, std::vector<FileHolder>& holders) {
  UniqueModule library = LoadSystemLibrary("rstrtmgr.dll");
  if (!library) return;
  using StartFn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
  using RegisterFn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
  using ListFn = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, LPDWORD);
  using EndFn = DWORD(WINAPI*)(DWORD);
  auto start = reinterpret_cast<StartFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmStartSession")));
  auto add =
      reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmRegisterResources")));
  auto list = reinterpret_cast<ListFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmGetList")));
  auto end = reinterpret_cast<EndFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmEndSession")));
  if (!start || !add || !list || !end) return;

  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (start(&session, 0, key) != ERROR_SUCCESS) return;
  std::vector<std::wstring> wide;
  wide.reserve(files.size());
  for (const std::string& file : files) wide.push_back(Wide(file));
  std::vector<LPCWSTR> names;
  for (const std::wstring& name : wide) names.push_back(name.c_str());
  if (add(session, static_cast<UINT>(names.size()), names.data(), 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    std::vector<RM_PROCESS_INFO> found(8);
    for (int attempt = 0; attempt < 4; ++attempt) {
      UINT needed = 0;
      UINT count = static_cast<UINT>(found.size());
      DWORD reasons = 0;
      const DWORD result = list(session, &needed, &count, found.data(), &reasons);
      if (result == ERROR_MORE_DATA) {
        found.resize(needed + 4);
        continue;
      }
      if (result == ERROR_SUCCESS) {
        for (UINT i = 0; i < count && i < found.size(); ++i) {
          found[i].strAppName[CCH_RM_MAX_APP_NAME] = L'\0';
          AddHolder(holders, found[i].Process.dwProcessId, Narrow(found[i].strAppName));
        }
      }
      break;
    }
  }
  end(session);
}

// Every process whose program file is one of `held` (final paths): a running
// program's file is in use, whether or not the system has a Restart Manager
// to say so.
void ProgramFileHolders(const std::vector<std::string>& held, std::vector<FileHolder>& holders) {
  UniqueModule kernel = LoadSystemLibrary("Kernel32.dll");
  if (!kernel) return;
  using ImageFn = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);
  auto image =
      reinterpret_cast<ImageFn>(reinterpret_cast<void*>(GetProcAddress(kernel.Get(), "QueryFullProcessImageNameA")));
  if (!image) return;
  ForEachProcess([&](uint32_t processId, const char* programName) {
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return;
    char path[MAX_PATH * 2] = {};
    DWORD size = sizeof path;
    if (!image(process.Get(), 0, path, &size)) return;
    const std::string final = FinalPathOf(std::string(path, size));
    if (final.empty()) return;
    for (const std::string& file : held) {
      if (SamePath(final, file)) AddHolder(holders, processId, programName);
    }
  });
}

struct CloseRequest {
  DWORD processId;
};

BOOL CALLBACK PostCloseToWindowsOf(HWND window, LPARAM parameter) {
  const CloseRequest* request = reinterpret_cast<const CloseRequest*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == request->processId && GetWindow(window, GW_OWNER) == nullptr) {
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

}  // namespace

FilesInUse FindFilesInUse(const std::vector<std::string>& files) {
  FilesInUse found;
  for (const std::string& file : files) {
    if (HeldNow(file)) found.heldFiles.push_back(file);
  }
  if (found.heldFiles.empty()) return found;
  RestartManagerHolders(found.heldFiles, found.holders);
  std::vector<std::string> finalPaths;
  for (const std::string& file : found.heldFiles) {
    const std::string final = FinalPathOf(file);
    if (!final.empty()) finalPaths.push_back(final);
  }
  ProgramFileHolders(finalPaths, found.holders);
  return found;
}

std::vector<FileHolder> CloseFileHolders(const std::vector<FileHolder>& holders, uint32_t graceMilliseconds) {
  std::vector<UniqueKernelHandle> processes;
  for (const FileHolder& holder : holders) {
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, holder.processId));
    if (!process) continue;
    CloseRequest request{holder.processId};
    EnumWindows(PostCloseToWindowsOf, reinterpret_cast<LPARAM>(&request));
    processes.push_back(std::move(process));
  }
  // Every program gets the same grace time, counted once for all of them
  // (the tick count's wrap-around cancels out in the difference).
  const DWORD start = GetTickCount();
  for (UniqueKernelHandle& process : processes) {
    const DWORD elapsed = GetTickCount() - start;
    const DWORD wait = elapsed < graceMilliseconds ? graceMilliseconds - elapsed : 0;
    if (WaitForSingleObject(process.Get(), wait) == WAIT_OBJECT_0) continue;
    // The program did not close when asked: it is ended, as the user (or
    // the command line) chose.
    TerminateProcess(process.Get(), 1);
    (void)WaitForSingleObject(process.Get(), 5000);
  }
  // Which ones are left is read again from the system: a process that is
  // gone is not in the list however it ended.
  std::vector<FileHolder> left;
  for (const FileHolder& holder : holders) {
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, holder.processId));
    if (process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) left.push_back(holder);
  }
  return left;
}

}  // namespace qv
