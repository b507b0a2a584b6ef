#include "driver/uninstall_program_win.h"

#include <windows.h>

#include <optional>

#include "actions/uninstall_dat_reader.h"
#include "actions/uninstall_plan.h"
#include "base/path.h"
#include "base/path_compare.h"
#include "base/text.h"
#include "driver/uninstall_exit_codes.h"
#include "driver/uninstall_removal_win.h"
#include "driver/uninstall_window_run_win.h"
#include "package/extraction_rules.h"
#include "platform/file.h"
#include "platform/ini_file.h"
#include "platform/install_journal.h"
#include "platform/process.h"
#include "platform/removal.h"
#include "platform/run_log.h"
#include "platform/system_win.h"
#include "platform/working_copy_win.h"

namespace qv {
namespace {

int Code(UninstallExitCode code) { return UninstallExitCodeValue(code); }

int Message(const UninstallTexts& texts, const std::string& text, UINT flags) {
  return MessageBoxA(nullptr, text.c_str(), texts.titel.c_str(), flags | MB_SETFOREGROUND);
}

// What a removal in the working copy did with the plan.
struct RemovalRun {
  UninstallExitCode code = UninstallExitCode::kRemoved;
  bool removeStarter = false;  // the starter's file is to go (listed, or everything goes)
  bool keepFolder = false;     // the installation folder is protected
};

// Plans and carries out the removal of the installation in `installFolder`
// (a final path); the starter's file (`starter`, still running) is left for
// later.
RemovalRun RemoveInstallation(const UninstallData& data, const std::string& installFolder, const std::string& starter,
                              bool deleteAll, const UninstallTrust& trust, const UninstallProgress& progress) {
  const UninstallFolders folders = SystemUninstallFolders(installFolder, starter);
  const UninstallPlan plan = PlanUninstall(data, folders, deleteAll, trust.restricted);
  // What is refused is said where a debugger or a deployment tool's log
  // watcher hears it; the exit code says that something was.
  if (trust.restricted) {
    OutputDebugStringA(("Uninstall: restricted removal: " + trust.reason + "\n").c_str());
    LogStep("restricted removal: " + trust.reason);
  }
  for (const RefusedEntry& refused : plan.refused) {
    OutputDebugStringA(("Uninstall: refused " + refused.what + ": " + refused.reason + "\n").c_str());
    LogStep("refused " + refused.what + ": " + refused.reason);
  }
  RemovalRun run;
  run.code = ExitCodeOfRemoval(CarryOutPlan(plan, folders, starter, progress));
  for (const UninstallStep& step : plan.steps) {
    if (step.kind == UninstallStepKind::DeleteFile && SamePath(step.path, starter)) run.removeStarter = true;
    if (step.kind == UninstallStepKind::RemoveFolderContents) run.removeStarter = true;
  }
  run.keepFolder = !plan.protectedFolderReason.empty();
  return run;
}

// The removal itself, in the working copy: silently, or through the window.
int RunWorkingCopyRemoval(const UninstallCommandLine& commandLine) {
  // Everything is compared by final paths: the folder as the system names
  // it, whatever short name or link the command line used.
  const std::string installFolder = FinalFolder(AddBackslash(commandLine.installFolder));
  const std::string self = ModuleFileName();
  const std::string starter = installFolder + FileNamePart(self);
  // The starter's log, which this copy adds its lines to.
  if (commandLine.logRequested && !commandLine.logPath.empty()) (void)OpenRunLog(commandLine.logPath, LogOpen::kAppend);
  LogStep("working copy " + self + " removes " + installFolder);
  UninstallData data;
  if (!LoadUninstallDataFile(installFolder, &data)) {
    CloseRunLog();
    ReportWorkingCopyResult(commandLine.resultPipe, Code(UninstallExitCode::kDataUnreadable));
    ScheduleWorkingCopyRemoval(self);
    return Code(UninstallExitCode::kDataUnreadable);
  }
  if (!data.progDir.empty()) data.progDir = FinalFolder(data.progDir);
  const UninstallTrust trust = InstallationTrust(installFolder, FileNamePart(self));
  // The window says why less than everything will go.
  if (trust.restricted) data.texts.msg += "\n\n" + data.texts.restricted;
  std::optional<RemovalRun> run;
  int code = 0;
  if (commandLine.silent) {
    // User files stay in a silent run, whatever the command line says.
    run = RemoveInstallation(data, installFolder, starter, false, trust, {});
    code = Code(run->code);
  } else {
    const UninstallExitCode windowCode =
        RunUninstallWindowRemoval(data, installFolder, [&](bool deleteAll, const UninstallProgress& progress) {
          run = RemoveInstallation(data, installFolder, starter, deleteAll, trust, progress);
          return run->code;
        });
    code = Code(windowCode);
  }
  LogStep("working copy done: " + std::to_string(code));
  // The starter writes the last line once it has the result.
  CloseRunLog();
  ReportWorkingCopyResult(commandLine.resultPipe, code);
  // What is left of the starter: its file, then the folder it leaves empty.
  WaitForStarter(commandLine.parentProcess);
  // A kept copy of the starter that an interrupted installation's undo had
  // to leave for the next restart can go now that the starter has ended.
  RemoveKeptAsideLeftovers(installFolder);
  if (run && run->removeStarter) RemoveDeferredFile(starter, installFolder, run->keepFolder);
  ScheduleWorkingCopyRemoval(self);
  return code;
}

// The run the user started: the working copy does the removal (and shows the
// window); this process waits for its result. A silent run checks first, so
// that a running program or a missing uninstall.dat stop it before any copy.
int RunStarter(const UninstallCommandLine& commandLine) {
  const std::string self = ModuleFileName();
  const std::string installFolder = FolderPart(self).empty() ? std::string() : FinalFolder(FolderPart(self));
  LogStep("installation folder " + installFolder);
  // An installation into this folder that was killed half way is finished or
  // undone first, so that uninstall.dat describes what is really there. This
  // program's own file may be put back too: it is renamed aside while it runs.
  if (!installFolder.empty()) {
    const std::string recovered = RecoverInterruptedInstallation(installFolder);
    if (!recovered.empty()) LogStep(recovered);
  }
  UninstallData data;
  if (installFolder.empty() || !LoadUninstallDataFile(installFolder, &data)) {
    if (!commandLine.silent) Message(data.texts, data.texts.error, MB_OK | MB_ICONERROR);
    return Code(UninstallExitCode::kDataUnreadable);
  }
  if (commandLine.silent && ProcessRunning(FileNamePart(data.progExe))) {
    LogStep("the program " + data.progExe + " is running");
    return Code(UninstallExitCode::kProgramRunning);
  }
  WorkingCopy copy = MakeWorkingCopy(self);
  if (copy.path.empty()) {
    if (!commandLine.silent) Message(data.texts, data.texts.error, MB_OK | MB_ICONERROR);
    return Code(UninstallExitCode::kNoWorkingCopy);
  }
  const std::string logPath = RunLogPath();
  const std::optional<int> result = RunWorkingCopy(copy, [&](uint64_t parent, uint64_t pipe) {
    return WorkingCopyCommandLine(copy.path, commandLine.silent, logPath, installFolder, parent, pipe);
  });
  if (!result) return Code(UninstallExitCode::kNoWorkingCopy);
  return *result;
}

// The log that the command line asks for, or that an unattended run keeps
// without being asked: "Uninstall.log" in the temporary folder.
void OpenStarterLog(const UninstallCommandLine& commandLine) {
  if (!commandLine.logRequested && !commandLine.unattended) return;
  const std::string path = commandLine.logPath.empty() ? TempFolderLongForm() + "Uninstall.log" : commandLine.logPath;
  (void)OpenRunLog(path, LogOpen::kReplace);
}

}  // namespace

int RunUninstaller(const UninstallCommandLine& commandLine) {
  if (commandLine.workingCopy) return RunWorkingCopyRemoval(commandLine);
  RunLogScope logScope;
  OpenStarterLog(commandLine);
  const char* line = GetCommandLineA();
  LogStep(std::string("command line: ") + (line == nullptr ? "" : line));
  const int code = RunStarter(commandLine);
  LogStep("exit code " + std::to_string(code) + ": " + UninstallExitCodeMeaning(code));
  return code;
}

}  // namespace qv
