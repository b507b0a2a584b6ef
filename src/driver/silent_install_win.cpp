/*
 * Carries out the silent installation's steps on Windows, while the portable SilentInstall decides
 * their order and conditions. WindowsSilentInstallSteps holds references to the run record, the
 * preference file, the texts and the start-up's services, and forwards each step to the matching
 * installer function. Extraction and user tasks go through the services' functions instead. The
 * SilentInstall overload builds the steps object on its stack and hands it to the portable
 * sequence. PromptSystemRestart loads the setup library at call time to reach SetupPromptReboot.
 */
#include "driver/silent_install_win.h"

#include <windows.h>

#include "actions/setup_script.h"
#include "actions/start_menu_entries.h"
#include "actions/uninstall_data.h"
#include "platform/dll_loading_win.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/setup_folder_win.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"

namespace qv {
namespace {

constexpr int32_t kProgramsFolder = 2;

class WindowsSilentInstallSteps final : public SilentInstallSteps {
 public:
  // Only references are kept, so the record, file, texts and services must outlive this object;
  // the overload below guarantees that by using it only within one call.
  WindowsSilentInstallSteps(RunRecord& record, PreferenceFile& ini, const TextTable& texts,
                            const SilentInstallServices& services)
      : record_(record), ini_(ini), texts_(texts), services_(services) {}

  void ApplySettings() override { qv::ApplySettings(record_, WindowsSystemFolders()); }
  std::string ProgramsFolder() override { return SpecialFolder(kProgramsFolder); }
  // The variable is set in this process, so programs it starts later inherit it; a failure is
  // ignored.
  void SetInstallDirVariable(const std::string& installFolder) override {
    (void)SetEnvironmentVariableA("InstallDir", installFolder.c_str());
  }
  void ExtractProgramFiles() override {
    // An empty function skips the step; calling it empty would throw.
    if (services_.extractProgramFiles) services_.extractProgramFiles();
  }
  void CopyUpdaterLanguage() override { qv::CopyUpdaterLanguage(record_); }
  // The result is dropped: no step of the silent installation stops it.
  void RegisterUninstall(const std::string& guid, const UninstallEntry& entry) override {
    (void)qv::RegisterUninstall(guid, entry);
  }
  std::string CreateDesktopLink() override { return qv::CreateDesktopLink(record_); }
  void CreateStartMenuEntries() override { qv::CreateStartMenuEntries(record_, texts_); }
  void RunUserTasks() override {
    if (services_.runUserTasks) services_.runUserTasks();
  }
  void WriteUninstallData() override { qv::WriteUninstallData(ini_, record_, texts_); }
  void RunSetupScript(const std::string& path) override { (void)qv::RunSetupScript(path, ScriptValuesOf(record_)); }
  bool FileExists(const std::string& path) override { return qv::FileExists(path); }
  // kProgramWait makes the call return only after the after-setup program ends.
  void RunAfterSetupProgram(const std::string& program, const std::string& parameters,
                            const std::string& workingFolder) override {
    (void)StartProgram(program, parameters, workingFolder, kProgramWait);
  }
  void RemoveSetupFolder(const std::string& folder) override { qv::RemoveSetupFolder(folder); }
  void PromptReboot() override { (void)PromptSystemRestart(); }

 private:
  RunRecord& record_;
  PreferenceFile& ini_;
  const TextTable& texts_;
  const SilentInstallServices& services_;
};

}  // namespace

void SilentInstall(RunRecord& record, PreferenceFile& ini, const TextTable& texts,
                   const SilentInstallServices& services) {
  WindowsSilentInstallSteps steps(record, ini, texts, services);
  SilentInstall(record, steps);
}

int PromptSystemRestart() {
  using PromptFunction = INT(WINAPI*)(HANDLE fileQueue, HWND owner, BOOL scanOnly);
  // The module is released when this function returns, which is after the prompt call has
  // finished.
  const UniqueModule library = LoadSystemLibrary("setupapi.dll");
  if (!library) return -1;
  const auto prompt =
      reinterpret_cast<PromptFunction>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "SetupPromptReboot")));
  // A missing library or a missing function both give -1, which the silent run ignores.
  if (prompt == nullptr) return -1;
  // No file queue, no owner window, and scan-only off: the user is asked and the system restarts
  // on consent.
  return prompt(nullptr, nullptr, FALSE);
}

}  // namespace qv
