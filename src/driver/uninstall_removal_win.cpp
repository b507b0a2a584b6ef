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
#include "platform/object_security.h"
#include "platform/process.h"
#include "platform/process_rules.h"
#include "platform/registry_strings.h"
#include "platform/removal.h"
#include "platform/run_log.h"
#include "setup/apply_settings.h"

namespace qv {

std::string FinalFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  const std::string finalPath = FinalPathOf(folder);
  return AddBackslash(finalPath.empty() ? folder : finalPath);
}

namespace {

// Shell folder codes.
constexpr int32_t kDesktop = 0x10, kPrograms = 0x02, kStartup = 0x07, kStartMenu = 0x0b;
constexpr int32_t kCommonDesktop = 0x19, kCommonPrograms = 0x17, kCommonStartup = 0x18, kCommonStartMenu = 0x16;
constexpr int32_t kAppData = 0x1a, kLocalAppData = 0x1c, kProfile = 0x28, kDocuments = 0x05, kCommonAppData = 0x23;
constexpr int32_t kWindows = 0x24, kSystem = 0x25, kProgramFiles = 0x26, kProgramFilesX86 = 0x2a;
constexpr int32_t kCommonFiles = 0x2b, kCommonFilesX86 = 0x2c, kCommonDocuments = 0x2e;

// A system folder by the name the system gives it, which uninstall.dat
// records, and by its final path, which an opened handle reports (the two
// differ where the folder is a link, as a Wine prefix's Documents is).
void AddFolder(std::vector<std::string>* folders, int32_t code) {
  const std::string folder = SpecialFolder(code);
  if (folder.empty()) return;
  folders->push_back(AddBackslash(folder));
  const std::string finalFolder = FinalFolder(folder);
  if (!SamePath(finalFolder, folder)) folders->push_back(finalFolder);
}

class StepRunner {
 public:
  StepRunner(const UninstallFolders& folders, UninstallOutcome* outcome)
      : folders_(folders), installFolder_(folders.installFolder), outcome_(outcome) {}

  // Files that emptying the installation folder must leave for later steps.
  void KeepWhileEmptying(std::vector<std::string> keep) { keep_ = std::move(keep); }

  // What stays is said where a debugger or a log watcher hears it, and in
  // the log.
  static void Say(const char* what, const std::string& path) {
    OutputDebugStringA((std::string("Uninstall: ") + what + " " + path + "\n").c_str());
    LogStep(std::string(what) + " " + path);
  }
  void Refused(const char* why, const std::string& path) {
    ++outcome_->refused;
    Say(why, path);
  }
  void Count(RemovalResult result, const std::string& path) {
    if (result == RemovalResult::Refused) Refused("refused (a link, or not what its name says)", path);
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

  // The rule for what a step's handle really is: the installation folder,
  // inside it, or (for what lies outside it) a place a copy task writes to or
  // the program's start-menu group.
  FinalPathRule RuleFor(const std::string& path) const {
    if (SamePath(path, installFolder_)) {
      return [this](const std::string& finalPath) { return SamePath(finalPath, installFolder_); };
    }
    if (PathInside(path, installFolder_)) {
      return [this](const std::string& finalPath) { return PathInside(finalPath, installFolder_); };
    }
    return [this](const std::string& finalPath) {
      return MayRemoveCopiedFile(finalPath, folders_) || MayRemoveStartMenuFolder(finalPath, folders_);
    };
  }

  // True when the link's target, as the link object reads it from the bytes
  // that were read through the handle that deletes it, lies inside the
  // installation folder; a target that is no file path (a web address) only
  // counts inside the program's own start-menu group. A file that is no link
  // never counts.
  bool LinkLeadsHere(const std::string& bytes, bool insideProgramGroup) const {
    const std::string target = NormalizedFullPath(ShellLinkTargetOfBytes(bytes));
    if (target.empty()) return false;
    // A web address is no path (some systems store it made "full" in front
    // of the working folder, which is no plain path either).
    if (!IsPlainFullPath(target)) return insideProgramGroup;
    const std::string finalTarget = FinalPathOf(target);
    return PathInside(finalTarget.empty() ? target : finalTarget, installFolder_);
  }

  void DeleteLink(const UninstallStep& step) {
    const FinalPathRule inLinkFolder = [this](const std::string& finalPath) {
      return MayRemoveLink(finalPath, folders_);
    };
    const RemovalResult result = RemoveFile(step.path, inLinkFolder, [&](const std::string& bytes) {
      return LinkLeadsHere(bytes, step.insideProgramGroup);
    });
    // A link only looked for under the program's usual name that leads
    // elsewhere (the program installed elsewhere, the user's own) is none of
    // this installation's: it stays, and that is no refused entry.
    if (result == RemovalResult::Refused && !step.recorded) return;
    Count(result, step.path);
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

  // A registry key that names this installation: the uninstall entry by its
  // uninstall command, the previous-installation key by its folder. Each is
  // compared by final path, so that another program's entry stays.
  void DeleteKeyNaming(const UninstallStep& step, const char* valueName, bool commandLine) {
    if (!RegistryKeyExists(step.root, step.keyPath)) return;
    std::string named = ReadRegistryString(step.root, step.keyPath, valueName);
    if (commandLine) named = ProgramOfCommand(named);
    const std::string finalNamed = named.empty() ? std::string() : FinalPathOf(named);
    const std::string finalOurs = FinalPathOf(step.path);
    if (finalNamed.empty() || finalOurs.empty() || !SamePath(finalNamed, finalOurs)) {
      return Refused("refused (names another installation)", step.keyPath);
    }
    CountRegistry(DeleteRegistryKey(step.root, step.keyPath), step.keyPath);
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
      case UninstallStepKind::DeleteFile: Count(RemoveFile(step.path, RuleFor(step.path)), step.path); break;
      case UninstallStepKind::RemoveEmptyFolder:
        Count(RemoveEmptyFolder(step.path, RuleFor(step.path)), step.path);
        break;
      case UninstallStepKind::RemoveFolderContents: {
        const ContentRemoval removal = RemoveFolderContents(step.path, keep_);
        outcome_->remaining += removal.scheduled + removal.failed;
        if (removal.scheduled + removal.failed > 0) Say("not emptied", step.path);
        break;
      }
      case UninstallStepKind::DeleteRegistryValue:
        CountRegistry(DeleteRegistryValue(step.root, step.keyPath, step.valueName), step.keyPath);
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
      case UninstallStepKind::DeleteLinkToInstallation: DeleteLink(step); break;
      case UninstallStepKind::DeleteUninstallEntry: DeleteKeyNaming(step, "UninstallString", true); break;
      case UninstallStepKind::DeletePreviousInstallationKey:
        DeleteKeyNaming(step, kPreviousInstallDirValue, false);
        break;
    }
  }

 private:
  const UninstallFolders& folders_;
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

UninstallTrust InstallationTrust(const std::string& installFolder, const std::string& uninstallerName) {
  const std::vector<CheckedObject> objects = ObjectsToTrust(installFolder, uninstallerName);
  std::vector<ObjectSecurity> securities;
  for (const CheckedObject& object : objects) securities.push_back(ReadObjectSecurity(object.path));
  return DecideUninstallTrust(objects, securities, ProcessUserSid());
}

UninstallFolders SystemUninstallFolders(const std::string& installFolder, const std::string& uninstallerFile) {
  UninstallFolders folders;
  folders.installFolder = FinalFolder(installFolder);
  folders.uninstallerFile = uninstallerFile;
  folders.desktopFolder = SpecialFolder(kDesktop);
  for (int32_t code : {kDesktop, kPrograms, kStartup, kCommonDesktop, kCommonPrograms, kCommonStartup}) {
    AddFolder(&folders.linkFolders, code);
  }
  for (int32_t code : {kPrograms, kCommonPrograms}) AddFolder(&folders.programsFolders, code);
  for (int32_t code : {kAppData, kLocalAppData, kProfile, kDocuments, kCommonAppData}) {
    AddFolder(&folders.copyFolders, code);
  }
  for (int32_t code :
       {kWindows,   kSystem,        kProgramFiles,    kProgramFilesX86, kCommonFiles,     kCommonFilesX86, kPrograms,
        kStartup,   kStartMenu,     kCommonPrograms,  kCommonStartup,   kCommonStartMenu, kProfile,        kDesktop,
        kDocuments, kCommonDesktop, kCommonDocuments, kAppData,         kLocalAppData,    kCommonAppData}) {
    AddFolder(&folders.systemFolders, code);
  }
  folders.windowsFolder = FinalFolder(SpecialFolder(kWindows));
  folders.systemFolder = FinalFolder(SpecialFolder(kSystem));
  for (int32_t code : {kProgramFiles, kProgramFilesX86, kCommonFiles, kCommonFilesX86}) {
    AddFolder(&folders.programFilesFolders, code);
  }
  return folders;
}

UninstallOutcome CarryOutPlan(const UninstallPlan& plan, const UninstallFolders& folders,
                              const std::string& deferredFile,
                              const std::function<void(size_t done, size_t total)>& progress) {
  UninstallOutcome outcome;
  outcome.refused = static_cast<uint32_t>(plan.refused.size());
  StepRunner runner(folders, &outcome);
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
  const FinalPathRule inside = [&installFolder](const std::string& finalPath) {
    return PathInside(finalPath, installFolder);
  };
  const RemovalResult result = RemoveFile(deferredFile, inside);
  for (const std::string& folder : FoldersUpTo(deferredFile, installFolder)) (void)RemoveEmptyFolder(folder, inside);
  if (!keepFolder) {
    (void)RemoveEmptyFolder(
        installFolder, [&installFolder](const std::string& finalPath) { return SamePath(finalPath, installFolder); });
  }
  return result == RemovalResult::Removed || result == RemovalResult::Missing ||
         result == RemovalResult::ScheduledAtRestart;
}

}  // namespace qv
