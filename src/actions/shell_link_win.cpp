#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "actions/shell_link.h"
#include "platform/install_journal.h"
#include "platform/run_log.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// Every call pairs its own COM initialisation with an uninitialisation, on
// top of whatever the thread already holds; S_FALSE (already initialised)
// still needs the matching CoUninitialize.
class ComScope {
 public:
  ComScope() { (void)CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
};

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

}  // namespace

bool CreateShellLink(const std::string& target, const std::string& linkFile, const std::string& workingFolder,
                     const std::string& arguments, int32_t showCommand, const std::string& description, int32_t hotkey,
                     const std::string& iconFile, int32_t iconIndex) {
  const std::string& icon = iconFile == kIconOfTarget ? target : iconFile;
  if (iconIndex == -1) iconIndex = 0;

  ComScope com;
  bool result = false;
  {
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid()))) {
      return false;
    }
    // The setters' results are not looked at: a link is written with
    // whatever the object accepted.
    (void)link->SetPath(target.c_str());
    (void)link->SetArguments(arguments.c_str());
    (void)link->SetWorkingDirectory(workingFolder.c_str());
    (void)link->SetDescription(description.c_str());
    (void)link->SetShowCmd(showCommand);
    (void)link->SetHotkey(static_cast<WORD>(hotkey));
    (void)link->SetIconLocation(icon.c_str(), iconIndex);

    ComPtr<IPersistFile> file;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.PutVoid()))) {
      const HRESULT saved = JournalFileWrite(linkFile, FileWrite::kReplace)
                                ? file->Save(AnsiToWide(linkFile).c_str(), TRUE)
                                : E_ACCESSDENIED;
      LogStep(std::string(SUCCEEDED(saved) ? "link made: " : "link not saved: ") + linkFile + " -> " + target +
              (arguments.empty() ? "" : " " + arguments));
      result = true;  // asked to save; a failing save is not reported
    }
  }  // the interfaces are released before COM is uninitialised
  return result;
}

std::string ShellLinkTarget(const std::string& linkFile) {
  ComScope com;
  char target[MAX_PATH] = {};
  {
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid())) ||
        FAILED(file->Load(AnsiToWide(linkFile).c_str(), STGM_READ))) {
      return std::string();
    }
    // The raw path: no search for a moved target, no environment expansion.
    if (link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) target[0] = '\0';
  }
  return target;
}

std::string ShellLinkTargetOfBytes(const std::string& bytes) {
  if (bytes.empty()) return std::string();
  ComScope com;
  // The stream owns a copy of the bytes and frees it with itself.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (memory == nullptr) return std::string();
  void* place = GlobalLock(memory);
  if (place == nullptr) {
    GlobalFree(memory);
    return std::string();
  }
  memcpy(place, bytes.data(), bytes.size());
  GlobalUnlock(memory);
  char target[MAX_PATH] = {};
  {
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.Put()))) {
      GlobalFree(memory);
      return std::string();
    }
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistStream> persist;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) ||
        FAILED(link->QueryInterface(IID_IPersistStream, persist.PutVoid())) || FAILED(persist->Load(stream.Get()))) {
      return std::string();
    }
    if (link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) target[0] = '\0';
  }
  return target;
}

}  // namespace qv
