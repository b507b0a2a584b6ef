// Running a setup script: the run's Script Control, and the script host
// process that runs each script under a deadline.
#include <windows.h>
#include <objbase.h>

#include "actions/setup_script.h"
#include "actions/setup_script_control_win.h"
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

// The run's one Script Control and whether this thread's COM use is ours to end.
struct ScriptControlState {
  ComPtr<IScriptControl> control;
  bool comInitialised = false;
};

ScriptControlState& State() {
  static ScriptControlState state;
  return state;
}

const char* LanguageName(ScriptLanguage language) {
  return language == ScriptLanguage::VBScript ? "VBScript" : "JScript";
}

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

void OpenScriptControl() {
  ScriptControlState& state = State();
  if (state.control) return;
  if (!state.comInitialised) state.comInitialised = SUCCEEDED(CoInitialize(nullptr));
  if (FAILED(CoCreateInstance(kScriptControlClass, nullptr, CLSCTX_INPROC_SERVER,
                              kScriptControlInterface, state.control.PutVoid()))) {
    state.control.Reset();
    return;
  }
  state.control->Reset();
  SetScriptLanguage(*state.control.Get(), "VBScript");
}

void CloseScriptControl() {
  ScriptControlState& state = State();
  state.control.Reset();
  if (state.comInitialised) CoUninitialize();
  state.comInitialised = false;
}

bool ScriptControlAvailable() { return static_cast<bool>(State().control); }

long ScriptControlTimeoutMs() {
  IScriptControl* control = State().control.Get();
  LONG timeout = -1;
  if (!control || FAILED(control->get_Timeout(&timeout))) return -1;
  return timeout;
}

int RunSetupScript(const std::string& path, const ScriptValues& values) {
  return RunSetupScript(path, values, ScriptHost{ModuleFileName(), kScriptTimeoutMs});
}

int RunSetupScript(const std::string& path, const ScriptValues& values, const ScriptHost& host) {
  std::string fileText;
  if (!ReadWholeFile(path, fileText)) return 0;
  const ScriptLanguage language = ScriptLanguageOf(path);
  if (language == ScriptLanguage::Unknown) return 0;
  // Without the Script Control (not registered on this system) there is
  // nothing to hand the script to; the installation goes on without it.
  IScriptControl* control = State().control.Get();
  if (!control) return 0;

  std::string code = ScriptConstantLines(language, values);
  AppendScriptLines(fileText, code);
  // The run's control takes the language and the timeout as the script's
  // host will; the code itself goes to the host.
  if (FAILED(SetScriptLanguage(*control, LanguageName(language)))) return 0;
  control->put_Timeout(static_cast<LONG>(host.timeoutMs));

  CodeFile codeFile;
  if (!codeFile.Write(FolderPart(path), code)) return 0;
  UniqueKernelHandle process = StartScriptHost(ScriptHostCommandLine(host.program, language, codeFile.path()));
  if (!process) return 0;
  // The watchdog: a script that has not ended by its deadline is ended here,
  // whatever the Script Control makes of its own timeout. What the script did
  // until then stays done; errors inside it are not reported.
  if (WaitForSingleObject(process.Get(), host.timeoutMs) != WAIT_OBJECT_0) {
    (void)TerminateProcess(process.Get(), kScriptHostEndedCode);
    (void)WaitForSingleObject(process.Get(), kScriptHostEndWaitMs);
  }
  return 1;
}

}  // namespace qv
