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

  const StartResult run =
      StartProgram(program, config.beforeParam, record.setupFolder, kProgramWait | kProgramKeep);
  if (!run) {
    // The program may veto the installation, and it was not asked: installing
    // as if it had agreed would be wrong. Its file is there but cannot be
    // started, so the setup files are not what the author shipped.
    AskUser(show, kDamagedInstallationTitle, kDamagedInstallationText, kDamagedInstallationFlags);
    return StartupCheckResult::BeforeSetupNotStarted;
  }
  const uint32_t exitCode = ProgramExitCode(run.record);
  CloseProgram(run.record);
  return exitCode == kBeforeSetupVetoCode ? StartupCheckResult::BeforeSetupVeto
                                          : StartupCheckResult::Continue;
}

StartupCheckResult RunStartupChecks(RunRecord& record, const RequesterTexts& texts,
                                    const StartupServices& services) {
  const StartupCheckResult running = CheckRunningInstance(record, texts, services);
  if (running != StartupCheckResult::Continue) return running;
  return RunBeforeSetupProgram(record, services.showMessage);
}

void StartWhileSetupProgram(RunRecord& record) {
  record.whileSetupProgram = ProcessRecord{};
  const SetupConfig& config = record.config;
  if (config.whileSetup.empty()) return;
  const std::string program = record.setupFolder + config.whileSetup;
  if (!FileExists(program)) return;
  record.whileSetupProgram =
      StartProgram(program, config.whileParam, record.setupFolder, kProgramKeep).record;
}

void StopWhileSetupProgram(RunRecord& record) {
  const ProcessRecord program = record.whileSetupProgram;
  if (!IsValidProgram(program)) return;
  if (!ProgramRunning(program)) {
    // It ended by itself; its record is released all the same, as the wizard
    // is done with it.
    CloseProgram(program);
    return;
  }
  StopProgram(program);
  CloseProgram(program);
  Sleep(kWhileSetupStopPauseMs);
}

void StopWhileSetupProgramAtClose(RunRecord& record) {
  const ProcessRecord program = record.whileSetupProgram;
  if (!FileExists(record.setupFolder + kWhileSetupStopMarker)) return;
  if (!program || !ProgramRunning(program)) return;
  StopProgram(program);
  Sleep(kWhileSetupStopPauseMs);
}

}  // namespace qv
