#include <windows.h>

#include <utility>
#include <vector>

#include "actions/shell_link.h"
#include "actions/uninstall_association.h"
#include "base/path.h"
#include "base/path_compare.h"
#include "driver/uninstall_removal_win.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry_strings.h"
#include "platform/removal.h"

namespace qv {
namespace {

// Shell folder codes.
constexpr int32_t kDesktop = 0x10, kPrograms = 0x02, kStartup = 0x07, kStartMenu = 0x0b;
constexpr int32_t kCommonDesktop = 0x19, kCommonPrograms = 0x17, kCommonStartup = 0x18, kCommonStartMenu = 0x16;
constexpr int32_t kAppData = 0x1a, kLocalAppData = 0x1c, kProfile = 0x28, kDocuments = 0x05, kCommonAppData = 0x23;
constexpr int32_t kWindows = 0x24, kSystem = 0x25, kProgramFiles = 0x26, kProgramFilesX86 = 0x2a;
constexpr int32_t kCommonFiles = 0x2b, kCommonFilesX86 = 0x2c, kCommonDocuments = 0x2e;

void AddFolder(std::vector<std::string>* folders, int32_t code) {
  const std::string folder = SpecialFolder(code);
  if (!folder.empty()) folders->push_back(folder);
}

// The folder a path was checked against: links below it are looked for.
std::string BaseOf(const std::string& path, const std::string& installFolder) {
  return PathInside(path, installFolder) ? installFolder : FolderPart(path);
}

class StepRunner {
 public:
  StepRunner(const std::string& installFolder, UninstallOutcome* outcome)
      : installFolder_(installFolder), outcome_(outcome) {}

  // Files that emptying the installation folder must leave for later steps.
  void KeepWhileEmptying(std::vector<std::string> keep) { keep_ = std::move(keep); }

  // What stays is said where a debugger or a log watcher hears it.
  static void Say(const char* what, const std::string& path) {
    OutputDebugStringA((std::string("Uninstall: ") + what + " " + path + "\n").c_str());
  }
  void Count(RemovalResult result, const std::string& path) {
    if (result == RemovalResult::Refused) {
      ++outcome_->refused;
      Say("refused (a link or junction on the way)", path);
    }
    if (result == RemovalResult::Failed) {
      ++outcome_->remaining;
      Say("not removed", path);
    }
    if (result == RemovalResult::ScheduledAtRestart) {
      ++outcome_->remaining;
      Say("removed at the next restart", path);
    }
  }
  void CountRegistry(bool removed, const std::string& keyPath) {
    if (removed) return;
    ++outcome_->remaining;
    Say("registry entry not removed", keyPath);
  }

  void RemoveAssociation(const UninstallStep& step) {
    const RegistryReader read = [](RegistryRoot root, const std::string& key, const std::string& value) {
      return ReadRegistryString(root, key, value);
    };
    for (const RegistryRemoval& removal : AssociationRemovals(step.extension, step.programName, installFolder_, read)) {
      switch (removal.what) {
        case RegistryRemoval::What::Value:
          CountRegistry(DeleteRegistryValue(removal.root, removal.keyPath, removal.valueName), removal.keyPath);
          break;
        case RegistryRemoval::What::Key:
          CountRegistry(DeleteRegistryKey(removal.root, removal.keyPath), removal.keyPath);
          break;
        case RegistryRemoval::What::KeyIfEmpty: DeleteRegistryKeyIfEmpty(removal.root, removal.keyPath); break;
      }
    }
  }

  void Run(const UninstallStep& step) {
    switch (step.kind) {
      case UninstallStepKind::RunProgram:
        // A program that is not there (any more) is skipped, as the
        // installer skips a missing after-setup program.
        if (FileExists(step.path)) {
          (void)StartProgram(step.path, step.parameters, FolderPart(step.path), kProgramWait);
        }
        break;
      case UninstallStepKind::DeleteFile:
        Count(RemoveFile(step.path, BaseOf(step.path, installFolder_)), step.path);
        break;
      case UninstallStepKind::RemoveEmptyFolder:
        Count(RemoveEmptyFolder(step.path, BaseOf(step.path, installFolder_)), step.path);
        break;
      case UninstallStepKind::RemoveFolderContents: {
        const ContentRemoval removal = RemoveFolderContents(step.path, keep_);
        outcome_->remaining += removal.scheduled + removal.failed;
        if (removal.scheduled + removal.failed > 0) Say("not emptied", step.path);
        break;
      }
      case UninstallStepKind::DeleteRegistryValue:
        CountRegistry(DeleteRegistryValue(step.root, step.keyPath, step.valueName), step.keyPath);
        // The installation created the key for the value when it was missing;
        // a key left with nothing in it goes too, one that holds anything stays.
        DeleteRegistryKeyIfEmpty(step.root, step.keyPath);
        break;
      case UninstallStepKind::DeleteRegistryKey:
        CountRegistry(DeleteRegistryKey(step.root, step.keyPath), step.keyPath);
        break;
      case UninstallStepKind::DeleteRegistryKeyIfEmpty: DeleteRegistryKeyIfEmpty(step.root, step.keyPath); break;
      case UninstallStepKind::UnregisterComponent:
        if (FileExists(step.path) && !step.systemFolder.empty()) {
          (void)StartProgram(step.systemFolder + "regsvr32.exe", "/u /s \"" + step.path + "\"", FolderPart(step.path),
                             kProgramWait);
        }
        break;
      case UninstallStepKind::RemoveAssociation: RemoveAssociation(step); break;
      case UninstallStepKind::DeleteLinkToInstallation: {
        // A link that leads anywhere else (the program installed elsewhere,
        // the user's own) is none of this installation's and stays.
        const std::string target = FileExists(step.path) ? NormalizedFullPath(ShellLinkTarget(step.path)) : "";
        if (IsPlainFullPath(target) && PathInside(target, installFolder_)) {
          Count(RemoveFile(step.path, BaseOf(step.path, installFolder_)), step.path);
        }
        break;
      }
    }
  }

 private:
  std::string installFolder_;
  UninstallOutcome* outcome_;
  std::vector<std::string> keep_;
};

// The uninstaller still running and the programs that run after the step at
// `from`: emptying the installation folder leaves them for later.
std::vector<std::string> NeededLater(const UninstallPlan& plan, size_t from, const std::string& deferredFile) {
  std::vector<std::string> keep;
  if (!deferredFile.empty()) keep.push_back(deferredFile);
  for (size_t i = from; i < plan.steps.size(); ++i) {
    if (plan.steps[i].kind == UninstallStepKind::RunProgram) keep.push_back(plan.steps[i].path);
  }
  return keep;
}

}  // namespace

UninstallFolders SystemUninstallFolders(const std::string& installFolder) {
  UninstallFolders folders;
  folders.installFolder = installFolder;
  folders.desktopFolder = SpecialFolder(kDesktop);
  for (int32_t code : {kDesktop, kPrograms, kStartup, kCommonDesktop, kCommonPrograms, kCommonStartup}) {
    AddFolder(&folders.linkFolders, code);
  }
  for (int32_t code : {kAppData, kLocalAppData, kProfile, kDocuments, kCommonAppData}) {
    AddFolder(&folders.copyFolders, code);
  }
  for (int32_t code :
       {kWindows,   kSystem,        kProgramFiles,    kProgramFilesX86, kCommonFiles,     kCommonFilesX86, kPrograms,
        kStartup,   kStartMenu,     kCommonPrograms,  kCommonStartup,   kCommonStartMenu, kProfile,        kDesktop,
        kDocuments, kCommonDesktop, kCommonDocuments, kAppData,         kLocalAppData,    kCommonAppData}) {
    AddFolder(&folders.systemFolders, code);
  }
  folders.windowsFolder = SpecialFolder(kWindows);
  folders.systemFolder = SpecialFolder(kSystem);
  for (int32_t code : {kProgramFiles, kProgramFilesX86, kCommonFiles, kCommonFilesX86}) {
    AddFolder(&folders.programFilesFolders, code);
  }
  return folders;
}

UninstallOutcome CarryOutPlan(const UninstallPlan& plan, const std::string& installFolder,
                              const std::string& deferredFile,
                              const std::function<void(size_t done, size_t total)>& progress) {
  UninstallOutcome outcome;
  outcome.refused = static_cast<uint32_t>(plan.refused.size());
  StepRunner runner(installFolder, &outcome);
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const UninstallStep& step = plan.steps[i];
    const bool deferred =
        !deferredFile.empty() && step.kind == UninstallStepKind::DeleteFile && SamePath(step.path, deferredFile);
    if (step.kind == UninstallStepKind::RemoveFolderContents)
      runner.KeepWhileEmptying(NeededLater(plan, i, deferredFile));
    if (!deferred) runner.Run(step);
    if (progress) progress(i + 1, plan.steps.size());
  }
  return outcome;
}

bool RemoveDeferredFile(const std::string& deferredFile, const std::string& installFolder, bool keepFolder) {
  const RemovalResult result = RemoveFile(deferredFile, installFolder);
  for (const std::string& folder : FoldersUpTo(deferredFile, installFolder)) {
    (void)RemoveEmptyFolder(folder, installFolder);
  }
  if (!keepFolder)
    (void)RemoveEmptyFolder(installFolder, FolderPart(installFolder.substr(0, installFolder.size() - 1)));
  return result == RemovalResult::Removed || result == RemovalResult::Missing ||
         result == RemovalResult::ScheduledAtRestart;
}

}  // namespace qv
