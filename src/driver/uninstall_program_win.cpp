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
#include "package/extraction_rules.h"
#include "platform/file.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "platform/system_win.h"
#include "platform/working_copy_win.h"

namespace qv {
namespace {

int Code(UninstallExitCode code) { return UninstallExitCodeValue(code); }

// uninstall.dat of `installFolder`; false when it is missing or unreadable.
bool LoadUninstallData(const std::string& installFolder, UninstallData* data) {
  const std::string path = installFolder + "uninstall.dat";
  if (!FileExists(path)) return false;
  PreferenceFile ini;
  ini.OpenIniFile(path);
  return ini.IsOpen() && ReadUninstallData(ini, data);
}

int Message(const UninstallTexts& texts, const std::string& text, UINT flags) {
  return MessageBoxA(nullptr, text.c_str(), texts.titel.c_str(), flags | MB_SETFOREGROUND);
}

// The running-instance check: while the program runs, a silent run stops and
// the user is asked to close it (OK checks again, Cancel stops).
bool ProgramClosed(const UninstallData& data, bool silent) {
  const std::string program = FileNamePart(data.progExe);
  while (ProcessRunning(program)) {
    if (silent) return false;
    if (Message(data.texts, ReplaceAll(data.texts.mutex, "|", "\n"), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) !=
        IDOK) {
      return false;
    }
  }
  return true;
}

// The removal itself, in the working copy.
int RunWorkingCopyRemoval(const UninstallCommandLine& commandLine) {
  const std::string installFolder = AddBackslash(commandLine.installFolder);
  const std::string self = ModuleFileName();
  const std::string starter = installFolder + FileNamePart(self);
  UninstallData data;
  if (!LoadUninstallData(installFolder, &data)) {
    ReportWorkingCopyResult(commandLine.resultPipe, Code(UninstallExitCode::kDataUnreadable));
    ScheduleWorkingCopyRemoval(self);
    return Code(UninstallExitCode::kDataUnreadable);
  }
  const UninstallPlan plan =
      PlanUninstall(data, SystemUninstallFolders(installFolder), commandLine.deleteAll && !commandLine.silent);
  // What is refused is said where a debugger or a deployment tool's log
  // watcher hears it; the exit code says that something was.
  for (const RefusedEntry& refused : plan.refused) {
    OutputDebugStringA(("Uninstall: refused " + refused.what + ": " + refused.reason + "\n").c_str());
  }
  const UninstallOutcome outcome = CarryOutPlan(plan, installFolder, starter, {});
  bool starterListed = false;
  for (const UninstallStep& step : plan.steps) {
    if (step.kind == UninstallStepKind::DeleteFile && SamePath(step.path, starter)) starterListed = true;
  }
  const int code = Code(ExitCodeOfRemoval(outcome));
  ReportWorkingCopyResult(commandLine.resultPipe, code);
  // What is left of the starter: its file, then the folder it leaves empty.
  WaitForStarter(commandLine.parentProcess);
  if (starterListed) RemoveDeferredFile(starter, installFolder, !plan.protectedFolderReason.empty());
  ScheduleWorkingCopyRemoval(self);
  return code;
}

// The run the user started: checks, then the working copy does the removal.
int RunStarter(const UninstallCommandLine& commandLine) {
  const std::string self = ModuleFileName();
  const std::string installFolder = FolderPart(self);
  UninstallData data;
  if (installFolder.empty() || !LoadUninstallData(installFolder, &data)) {
    if (!commandLine.silent) Message(data.texts, data.texts.error, MB_OK | MB_ICONERROR);
    return Code(UninstallExitCode::kDataUnreadable);
  }
  if (!ProgramClosed(data, commandLine.silent)) return Code(UninstallExitCode::kProgramRunning);
  bool deleteAll = false;
  if (!commandLine.silent) {
    const std::string question = data.texts.uninstInfo + "\n\n" + data.progLink + "\n\n" + data.texts.msg;
    if (Message(data.texts, question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return Code(UninstallExitCode::kCancelled);
  }
  const std::string copy = MakeWorkingCopy(self);
  if (copy.empty()) return Code(UninstallExitCode::kNoWorkingCopy);
  const std::optional<int> result = RunWorkingCopy(copy, [&](uint64_t parent, uint64_t pipe) {
    return WorkingCopyCommandLine(copy, commandLine.silent, deleteAll, installFolder, parent, pipe);
  });
  if (!result) return Code(UninstallExitCode::kNoWorkingCopy);
  if (!commandLine.silent) {
    const bool removed = *result == Code(UninstallExitCode::kRemoved);
    Message(data.texts, removed ? data.texts.status : data.texts.error,
            MB_OK | (removed ? MB_ICONINFORMATION : MB_ICONERROR));
  }
  return *result;
}

}  // namespace

int RunUninstaller(const UninstallCommandLine& commandLine) {
  return commandLine.workingCopy ? RunWorkingCopyRemoval(commandLine) : RunStarter(commandLine);
}

}  // namespace qv
