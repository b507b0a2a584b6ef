// The script host: the installer's program started with the script-host
// switch runs one setup script with a Script Control of its own, and ends.
// The installer that started it ends it when the script runs too long.
#include <windows.h>
#include <objbase.h>

#include "actions/setup_script.h"
#include "actions/setup_script_control_win.h"
#include "platform/file.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

// COM for this thread, ended with the scope.
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

int RunCode(ScriptLanguage language, const std::string& code) {
  ComScope com;
  ComPtr<IScriptControl> control;
  if (FAILED(CoCreateInstance(kScriptControlClass, nullptr, CLSCTX_INPROC_SERVER, kScriptControlInterface,
                              control.PutVoid()))) {
    return kScriptHostNotStarted;
  }
  control->Reset();
  if (FAILED(SetScriptLanguage(*control.Get(), language == ScriptLanguage::VBScript ? "VBScript" : "JScript"))) {
    return kScriptHostNotStarted;
  }
  control->put_Timeout(static_cast<LONG>(kScriptTimeoutMs));
  AnsiBstr text(code);
  if (!text) return kScriptHostNotStarted;
  return SUCCEEDED(control->AddCode(text.Get())) ? kScriptHostRan : kScriptHostScriptError;
}

}  // namespace

int RunScriptHost(ScriptLanguage language, const std::string& codeFile) {
  std::string code;
  if (!ReadWholeFile(codeFile, code)) return kScriptHostNotStarted;
  return RunCode(language, code);
}

}  // namespace qv
