#pragma once
// The silent installation on the running system.
#include <functional>
#include <string>

#include "driver/silent_install.h"

namespace qv {

class PreferenceFile;
struct RunRecord;
struct TextTable;

// The steps that belong to other parts of the installer and need the run's
// own objects (the open package, the window services, the login fallback);
// the start-up supplies them. An empty function skips its step.
struct SilentInstallServices {
  // ExtractProgramFiles into record.installFolder, without progress display.
  std::function<void()> extractProgramFiles;
  // RunUserTasks, its records going to record.uninstallRecords.
  std::function<void()> runUserTasks;
};

// Called once by the start-up for "/Q", after the language texts are loaded and
// the start-up checks have passed. Returns when the installation is done; the
// caller then takes the orderly exit.
void SilentInstall(RunRecord& record, PreferenceFile& ini, const TextTable& texts,
                   const SilentInstallServices& services);

// SetupPromptReboot of the system's setup library (loaded by its full path),
// with no file queue, no owner window and scan-only off: asks the user whether
// to restart Windows and restarts it on consent. Its result, or -1 when the
// library or the function is missing. The wizard's end sequence uses it too.
int PromptSystemRestart();

}  // namespace qv
