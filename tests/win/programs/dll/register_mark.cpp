// Test DLL: a component for regsvr32.exe. DllRegisterServer writes the file
// "<this DLL's path>.registered" holding the command line regsvr32.exe got;
// DllUnregisterServer deletes it.
#include <windows.h>

#include <string>

namespace {

std::string MarkPath() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&MarkPath), &self);
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(self, path, MAX_PATH);
  return std::string(path) + ".registered";
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  HANDLE file = CreateFileA(MarkPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return E_FAIL;
  const char* commandLine = GetCommandLineA();
  DWORD written = 0;
  WriteFile(file, commandLine, static_cast<DWORD>(lstrlenA(commandLine)), &written, nullptr);
  CloseHandle(file);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  DeleteFileA(MarkPath().c_str());
  return S_OK;
}
