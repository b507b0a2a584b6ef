// Running a setup script: the script host process that runs each script with
// a Script Control of its own, under a deadline.
#include <windows.h>

#include "actions/setup_script.h"
#include "base/path.h"
#include "platform/file.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// The exit code given to a script host that ran past its deadline.
constexpr UINT kScriptHostEndedCode = ERROR_TIMEOUT;
// How long the end of a script host that was told to end may take.
constexpr DWORD kScriptHostEndWaitMs = 5000;

// A file of a new, unique name in `folder` (the setup folder, beside the
// script) that holds the code text for the host; removed when this ends.
class CodeFile {
 public:
  bool Write(const std::string& folder, const std::string& code) {
    char name[MAX_PATH + 16] = {};
    if (folder.empty() || folder.size() > MAX_PATH - 14) return false;
    if (GetTempFileNameA(folder.c_str(), "qvs", 0, name) == 0) return false;
    path_ = name;
    File file;
    if (!file.Open(path_, FileOpen::CreateAlwaysShareRead)) return false;
    return file.Write(code.data(), code.size());
  }
  const std::string& path() const { return path_; }
  ~CodeFile() {
    if (!path_.empty()) (void)DeleteFileA(path_.c_str());
  }

 private:
  std::string path_;
};

// Starts the host suspended, lends its thread this thread's impersonation
// (an administrator login of the run), so that the script acts with the same
// rights as if it ran here, and lets it go. Null when it cannot be started.
UniqueKernelHandle StartScriptHost(const std::string& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &info)) {
    return UniqueKernelHandle();
  }
  UniqueKernelHandle process(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  HANDLE token = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE | TOKEN_QUERY, TRUE, &token)) {
    UniqueKernelHandle impersonation(token);
    HANDLE hostThread = thread.Get();
    (void)SetThreadToken(&hostThread, impersonation.Get());
  }
  if (ResumeThread(thread.Get()) == static_cast<DWORD>(-1)) {
    (void)TerminateProcess(process.Get(), kScriptHostEndedCode);
    return UniqueKernelHandle();
  }
  return process;
}

}  // namespace

bool RunSetupScript(const std::string& path, const ScriptValues& values) {
  return RunSetupScript(path, values, ScriptHost{ModuleFileName(), kScriptTimeoutMs});
}

bool RunSetupScript(const std::string& path, const ScriptValues& values, const ScriptHost& host) {
  std::string fileText;
  if (!ReadWholeFile(path, fileText)) return false;
  const ScriptLanguage language = ScriptLanguageOf(path);
  if (language == ScriptLanguage::Unknown) return false;

  std::string code = ScriptConstantLines(language, values);
  AppendScriptLines(fileText, code);
  CodeFile codeFile;
  if (!codeFile.Write(FolderPart(path), code)) return false;
  UniqueKernelHandle process = StartScriptHost(ScriptHostCommandLine(host.program, language, codeFile.path()));
  if (!process) return false;
  // The watchdog: a script that has not ended by its deadline is ended here,
  // whatever the Script Control makes of its own timeout. What the script did
  // until then stays done; errors inside it are not reported.
  if (WaitForSingleObject(process.Get(), host.timeoutMs) != WAIT_OBJECT_0) {
    (void)TerminateProcess(process.Get(), kScriptHostEndedCode);
    (void)WaitForSingleObject(process.Get(), kScriptHostEndWaitMs);
    return true;
  }
  // Without the Script Control (not registered on this system) the host had
  // nothing to hand the script to; the installation goes on without it.
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process.Get(), &exitCode)) return true;
  return exitCode != static_cast<DWORD>(kScriptHostNotStarted);
}

}  // namespace qv
