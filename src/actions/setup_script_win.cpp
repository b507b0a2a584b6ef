// Running a setup script through the Windows Script Control.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include "actions/setup_script.h"
#include "actions/setup_script_control_win.h"
#include "platform/file.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace {

constexpr LONG kScriptTimeoutMs = 20000;

// A BSTR made from single-byte text in the ANSI code page, freed on scope exit.
class AnsiBstr {
 public:
  explicit AnsiBstr(const std::string& text) {
    const int length = static_cast<int>(text.size());
    const int wide = length ? MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0) : 0;
    value_ = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (value_ && wide) MultiByteToWideChar(CP_ACP, 0, text.data(), length, value_, wide);
  }
  ~AnsiBstr() { SysFreeString(value_); }
  AnsiBstr(const AnsiBstr&) = delete;
  AnsiBstr& operator=(const AnsiBstr&) = delete;
  BSTR Get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  BSTR value_ = nullptr;
};

// The run's one Script Control and whether this thread's COM use is ours to end.
struct ScriptControlState {
  ComPtr<IScriptControl> control;
  bool comInitialised = false;
};

ScriptControlState& State() {
  static ScriptControlState state;
  return state;
}

HRESULT SetLanguage(IScriptControl& control, const char* language) {
  AnsiBstr name(language);
  return name ? control.put_Language(name.Get()) : E_OUTOFMEMORY;
}

// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& text) {
  File file;
  if (!file.Open(path, FileOpen::ReadShared)) return false;
  char buffer[16384];
  for (;;) {
    const int64_t got = file.ReadSome(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
  }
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
  SetLanguage(*state.control.Get(), "VBScript");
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
  if (FAILED(SetLanguage(*control, language == ScriptLanguage::VBScript ? "VBScript" : "JScript"))) {
    return 0;
  }
  control->put_Timeout(kScriptTimeoutMs);
  AnsiBstr codeText(code);
  if (!codeText) return 0;
  control->AddCode(codeText.Get());  // errors in the script are not the installer's to report
  return 1;
}

}  // namespace qv
