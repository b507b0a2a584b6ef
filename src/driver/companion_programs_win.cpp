// The before-, while- and after-setup programs: files in the setup folder that
// the package's author ships to extend the installation.
#include <windows.h>

#include "driver/companion_programs.h"
#include "package/extraction.h"
#include "platform/file.h"
#include "platform/process.h"
#include "setup/run_record.h"

namespace qv {

StartupCheckResult RunBeforeSetupProgram(const RunRecord& record, const MessageFunction& show) {
  const SetupConfig& config = record.config;
  if (config.beforeSetup.empty()) return StartupCheckResult::Continue;
  const std::string program = record.setupFolder + config.beforeSetup;
  if (!FileExists(program)) {
    AskUser(show, kDamagedInstallationTitle, kDamagedInstallationText, kDamagedInstallationFlags);
    return StartupCheckResult::BeforeSetupMissing;
  }
  if (!BeforeSetupRuns(record.runMode, config.prgFlag)) return StartupCheckResult::Continue;

  const StartedProgram run = StartProgram(program, config.beforeParam, record.setupFolder, kProgramWait);
  if (!run) {
    // The program may veto the installation, and it was not asked: installing
    // as if it had agreed would be wrong. Its file is there but cannot be
    // started, so the setup files are not what the author shipped.
    AskUser(show, kDamagedInstallationTitle, kDamagedInstallationText, kDamagedInstallationFlags);
    return StartupCheckResult::BeforeSetupNotStarted;
  }
  return run.ExitCode() == kBeforeSetupVetoCode ? StartupCheckResult::BeforeSetupVeto : StartupCheckResult::Continue;
}

StartupCheckResult RunStartupChecks(const RunRecord& record, const RequesterTexts& texts,
                                    const StartupServices& services) {
  const StartupCheckResult running = CheckRunningInstance(record, texts, services);
  if (running != StartupCheckResult::Continue) return running;
  return RunBeforeSetupProgram(record, services.showMessage);
}

StartedProgram StartWhileSetupProgram(const RunRecord& record) {
  const SetupConfig& config = record.config;
  if (config.whileSetup.empty()) return StartedProgram();
  const std::string program = record.setupFolder + config.whileSetup;
  if (!FileExists(program)) return StartedProgram();
  return StartProgram(program, config.whileParam, record.setupFolder, 0);
}

void StopWhileSetupProgram(StartedProgram& program) {
  if (!program) return;
  if (!program.Running()) {
    // It ended by itself; it is released all the same, as the wizard is done
    // with it.
    program = StartedProgram();
    return;
  }
  program.Stop();
  program = StartedProgram();
  Sleep(kWhileSetupStopPauseMs);
}

void StopWhileSetupProgramAtClose(const RunRecord& record, StartedProgram& program) {
  if (!FileExists(record.setupFolder + kWhileSetupStopMarker)) return;
  if (!program.Running()) return;
  program.Stop();
  Sleep(kWhileSetupStopPauseMs);
}

}  // namespace qv
