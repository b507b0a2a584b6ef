// The message box and the folder chooser.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/message_box.h"
#include "platform/run_log.h"
#include "ui/window_services_records_win.h"

namespace qv {

// The portable kinds and answers are handed to MessageBoxA and read back from
// it unchanged, so they must be the system's own values.
static_assert(kMessageOk == MB_OK && kMessageOkCancel == MB_OKCANCEL && kMessageYesNo == MB_YESNO);
static_assert(kMessageErrorIcon == MB_ICONERROR && kMessageQuestionIcon == MB_ICONQUESTION &&
              kMessageWarningIcon == MB_ICONWARNING && kMessageSecondButtonDefault == MB_DEFBUTTON2);
static_assert(kAnswerOk == IDOK && kAnswerCancel == IDCANCEL && kAnswerYes == IDYES && kAnswerNo == IDNO);

namespace {

int CALLBACK FolderChooserCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

// The chooser selects a folder by its path without the trailing "\" (a drive
// root keeps it).
std::string WithoutTrailingBackslash(std::string folder) {
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// COM for the chooser's new dialog style, when the thread has none yet.
class ComForThisCall {
 public:
  ComForThisCall() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComForThisCall() {
    if (initialised_) CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool initialised_;
};

const char* AnswerName(int answer) {
  switch (answer) {
    case kAnswerOk: return "OK";
    case kAnswerCancel: return "Cancel";
    case 3: return "Abort";
    case kAnswerYes: return "Yes";
    case kAnswerNo: return "No";
    default: return "none";
  }
}

}  // namespace

int Win32WindowServices::ShowMessage(const std::string& title, const std::string& text, unsigned flags) {
  if (windowless_) {
    const int answer = UnattendedAnswer(flags);
    LogStep("question \"" + title + "\": \"" + text + "\"; unattended answer: " + AnswerName(answer));
    return answer;
  }
  const int answer = MessageBoxA(GetActiveWindow(), text.c_str(), title.c_str(), flags);
  LogStep("message \"" + title + "\": \"" + text + "\"; answer: " + AnswerName(answer));
  return answer;
}

std::string Win32WindowServices::ChooseFolder(const std::string& title, const std::string& initialFolder) {
  if (windowless_) return std::string();
  ComForThisCall com;
  const std::string initial = WithoutTrailingBackslash(initialFolder);
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = GetActiveWindow();
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = &FolderChooserCallback;
  info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (chosen == nullptr) return std::string();
  char path[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListA(chosen, path);
  CoTaskMemFree(chosen);
  if (!ok || path[0] == '\0') return std::string();
  std::string folder(path);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace qv
