#include "actions/uninstall_plan.h"

#include <optional>

#include "actions/uninstall_data.h"
#include "actions/uninstall_record.h"
#include "base/path.h"
#include "base/path_compare.h"
#include "package/extraction_rules.h"
#include "setup/apply_settings.h"

namespace qv {
namespace {

class PlanBuilder {
 public:
  PlanBuilder(const UninstallFolders& folders, bool restricted, UninstallPlan* plan)
      : folders_(folders), restricted_(restricted), plan_(plan) {}

  void Refuse(const std::string& what, const char* reason) { plan_->refused.push_back({what, reason}); }
  void RefuseRestricted(const std::string& what) {
    Refuse(what, "left alone: others can change this installation's folder or uninstall.dat");
  }

  void Add(UninstallStepKind kind, const std::string& path) {
    UninstallStep step;
    step.kind = kind;
    step.path = path;
    plan_->steps.push_back(step);
  }
  void Add(const UninstallStep& step) { plan_->steps.push_back(step); }

  // The folders between `path` and `stopFolder` that the removal may leave
  // empty, innermost first.
  void RemoveEmptyFoldersUpTo(const std::string& path, const std::string& stopFolder) {
    for (const std::string& folder : FoldersUpTo(path, stopFolder)) Add(UninstallStepKind::RemoveEmptyFolder, folder);
  }

  void Program(const std::string& program, const std::string& parameters, const std::string& installFolder) {
    if (program.empty()) return;
    if (restricted_) return RefuseRestricted(program);
    const std::string path = UninstallProgramPath(NormalizedFullPath(program), installFolder);
    if (path.empty()) return Refuse(program, "not a plain program path");
    UninstallStep step;
    step.kind = UninstallStepKind::RunProgram;
    step.path = path;
    step.parameters = parameters;
    Add(step);
  }

  // A link goes only while it leads into the installation folder (the
  // removal reads its target through the handle it deletes it with), so a
  // record naming another program's link leaves that link alone. Inside the
  // program's own start-menu group a link to a web address goes as well.
  void Link(const std::string& recorded) {
    const std::string path = NormalizedFullPath(recorded);
    if (!MayRemoveLink(path, folders_)) return Refuse(path, "not a link in a desktop, Programs or Startup folder");
    const std::string group = GroupHolding(path);
    const bool inGroup = !group.empty();
    if (restricted_ && !inGroup) return RefuseRestricted(path);
    UninstallStep step;
    step.kind = UninstallStepKind::DeleteLinkToInstallation;
    step.path = path;
    step.insideProgramGroup = inGroup;
    Add(step);
    if (inGroup) RemoveEmptyFoldersUpTo(path, group);
  }

  // The program's start-menu groups: its own (empty when it has none) and
  // those of earlier installations into the same folder, each with its "\".
  void SetGroups(const std::string& startMenuFolder, const std::vector<std::string>& earlierGroups) {
    groups_.clear();
    if (!startMenuFolder.empty()) groups_.push_back(startMenuFolder);
    groups_.insert(groups_.end(), earlierGroups.begin(), earlierGroups.end());
  }
  // The group that `path` lies in, or empty.
  std::string GroupHolding(const std::string& path) const {
    for (const std::string& group : groups_) {
      if (PathInside(path, group)) return group;
    }
    return std::string();
  }

  // An installation that recorded no desktop link may still have one made by
  // an earlier installation into the same folder, which the file it replaced
  // recorded: the user declined the icon the second time, or the earlier
  // installer did not record it. That link bears the program's link name; it
  // goes only while it points into the installation folder, so a link of the
  // program installed elsewhere, or the user's own, stays.
  void UnrecordedDesktopLink(const std::string& programLink) {
    if (restricted_ || !IsSingleKeyName(programLink) || folders_.desktopFolder.empty()) return;
    const std::string path = AddBackslash(NormalizedFullPath(folders_.desktopFolder)) + programLink + ".lnk";
    if (!MayRemoveLink(path, folders_)) return;
    UninstallStep step;
    step.kind = UninstallStepKind::DeleteLinkToInstallation;
    step.path = path;
    step.recorded = false;
    Add(step);
  }

  void Record(const std::string& text) {
    std::optional<UninstallRecord> record = ParseUninstallRecord(text);
    if (!record) return Refuse(text, "not an uninstall record");
    record->path = NormalizedFullPath(record->path);
    switch (record->kind) {
      case UninstallRecordKind::StartMenuLink:
      case UninstallRecordKind::StartMenuInternetLink:
      case UninstallRecordKind::DesktopLink:
      case UninstallRecordKind::DesktopInternetLink:
      case UninstallRecordKind::StartupLink: return Link(record->path);
      case UninstallRecordKind::StartMenuGroup: return;  // planned with the program's own group
      case UninstallRecordKind::CopiedFile:
        if (!MayRemoveCopiedFile(record->path, folders_)) return Refuse(text, "not a place a copy task writes to");
        if (restricted_ && !MayRemoveInstalled(record->path, folders_)) return RefuseRestricted(text);
        Add(UninstallStepKind::DeleteFile, record->path);
        return RemoveEmptyFoldersUpTo(record->path, folders_.installFolder);
      case UninstallRecordKind::RegistryValue: {
        if (restricted_) return RefuseRestricted(text);
        UninstallStep step;
        step.kind = UninstallStepKind::DeleteRegistryValue;
        step.root = record->root;
        step.keyPath = record->keyPath;
        step.valueName = record->valueName;
        return Add(step);
      }
      case UninstallRecordKind::Component: {
        if (!MayRemoveInstalled(record->path, folders_)) return Refuse(text, "not inside the installation folder");
        // Unregistering runs the component's own code.
        if (restricted_) {
          RefuseRestricted(text);
        } else {
          UninstallStep step;
          step.kind = UninstallStepKind::UnregisterComponent;
          step.path = record->path;
          step.systemFolder = folders_.systemFolder;
          Add(step);
        }
        return Add(UninstallStepKind::DeleteFile, record->path);
      }
      case UninstallRecordKind::Association: {
        if (restricted_) return RefuseRestricted(text);
        UninstallStep step;
        step.kind = UninstallStepKind::RemoveAssociation;
        step.extension = record->extension;
        step.programName = record->programName;
        return Add(step);
      }
    }
  }

  void RegistryKey(UninstallStepKind kind, RegistryRoot root, const std::string& keyPath,
                   const std::string& path = std::string()) {
    UninstallStep step;
    step.kind = kind;
    step.root = root;
    step.keyPath = keyPath;
    step.path = path;
    Add(step);
  }

 private:
  const UninstallFolders& folders_;
  const bool restricted_;
  UninstallPlan* plan_;
  std::vector<std::string> groups_;
};

// The start-menu groups of earlier installations that an installation over
// them carried forward (records of kind 11), each with its "\"; a folder
// that may not be a start-menu group is refused.
std::vector<std::string> EarlierStartMenuGroups(const UninstallData& data, const UninstallFolders& folders,
                                                PlanBuilder& builder) {
  std::vector<std::string> groups;
  for (const std::string& text : data.taskRecords) {
    const std::optional<UninstallRecord> record = ParseUninstallRecord(text);
    if (!record || record->kind != UninstallRecordKind::StartMenuGroup) continue;
    const std::string group = NormalizedFullPath(record->path);
    if (!MayRemoveStartMenuFolder(group, folders)) {
      builder.Refuse(text, "not a start-menu group inside a Programs folder");
      continue;
    }
    groups.push_back(AddBackslash(group));
  }
  return groups;
}

}  // namespace

bool IsSingleKeyName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/") == std::string::npos &&
         name.find_first_not_of(" .") != std::string::npos;
}

std::string UninstallProgramPath(const std::string& program, const std::string& installFolder) {
  if (IsPlainFullPath(program)) return program;
  return InstalledPath(program, installFolder);
}

UninstallPlan PlanUninstall(const UninstallData& data, const UninstallFolders& folders, bool deleteAll,
                            bool restricted) {
  UninstallPlan plan;
  plan.restricted = restricted;
  PlanBuilder builder(folders, restricted, &plan);
  const std::string installFolder = AddBackslash(NormalizedFullPath(folders.installFolder));
  if (!ProgDirMatches(data.progDir, installFolder)) {
    builder.Refuse(data.progDir, "the installation folder is not the folder of the uninstaller");
    return plan;
  }
  plan.protectedFolderReason = ProtectedFolderReason(installFolder, folders.systemFolders);

  builder.Program(data.beforeUninst, data.beforeParam, installFolder);

  std::string startMenuFolder;
  if (!data.startMenu.empty()) {
    const std::string startMenu = NormalizedFullPath(data.startMenu);
    if (MayRemoveStartMenuFolder(startMenu, folders)) {
      startMenuFolder = AddBackslash(startMenu);
    } else {
      builder.Refuse(data.startMenu, "not a start-menu group inside a Programs folder");
    }
  }
  const std::vector<std::string> earlierGroups = EarlierStartMenuGroups(data, folders, builder);
  builder.SetGroups(startMenuFolder, earlierGroups);
  for (size_t i = data.taskRecords.size(); i-- > 0;) {
    if (!data.taskRecords[i].empty()) builder.Record(data.taskRecords[i]);
  }
  if (!startMenuFolder.empty()) {
    for (const std::string& recorded : data.startMenuLinks) {
      // Links of an installation without start-menu entries are still listed;
      // only a name that is no link inside the folder is damage.
      if (recorded.empty()) continue;
      const std::string link = NormalizedFullPath(recorded);
      if (!PathInside(link, startMenuFolder)) {
        builder.Refuse(link, "not inside the start-menu folder");
      } else {
        builder.Link(link);
      }
    }
    builder.Add(UninstallStepKind::RemoveEmptyFolder, startMenuFolder);
  }
  // After the links in them, which the records and the group's own list named.
  for (const std::string& group : earlierGroups) {
    if (!SamePath(group, startMenuFolder)) builder.Add(UninstallStepKind::RemoveEmptyFolder, group);
  }
  if (!data.desktopIcon.empty()) {
    builder.Link(data.desktopIcon);
  } else {
    builder.UnrecordedDesktopLink(data.progLink);
  }

  const std::string entryName = data.guid.empty() ? data.progLink : data.guid;
  if (IsSingleKeyName(entryName)) {
    builder.RegistryKey(UninstallStepKind::DeleteUninstallEntry, RegistryRoot::LocalMachine,
                        kUninstallKeyRoot + entryName, folders.uninstallerFile);
  } else if (!entryName.empty()) {
    builder.Refuse(entryName, "not a registry key name");
  }
  if (IsSingleKeyName(data.guid)) {
    const std::string previous = PreviousInstallationKey(data.guid);
    builder.RegistryKey(UninstallStepKind::DeletePreviousInstallationKey, RegistryRoot::CurrentUser, previous,
                        installFolder);
    // The installer made the key above it for its previous-installation keys;
    // it goes with the last of them, and stays while another package has one.
    builder.RegistryKey(UninstallStepKind::DeleteRegistryKeyIfEmpty, RegistryRoot::CurrentUser,
                        previous.substr(0, previous.rfind('\\')));
  }

  // The after-program is among the package's files when it is one of them:
  // it is deleted after it ran, not with the others before.
  const std::string afterProgram = data.afterUninst.empty()
                                       ? std::string()
                                       : UninstallProgramPath(NormalizedFullPath(data.afterUninst), installFolder);
  for (const std::string& name : data.files) {
    const std::string path = InstalledPath(name, installFolder);
    if (path.empty() || name.back() == '\\' || name.back() == '/') {
      builder.Refuse(name, "not a file name inside the installation folder");
      continue;
    }
    if (!afterProgram.empty() && SamePath(path, afterProgram)) continue;
    builder.Add(UninstallStepKind::DeleteFile, path);
  }
  const bool folderProtected = !plan.protectedFolderReason.empty();
  if (deleteAll && !folderProtected) builder.Add(UninstallStepKind::RemoveFolderContents, installFolder);
  for (size_t i = data.folders.size(); i-- > 0;) {
    const std::string path = InstalledPath(data.folders[i], installFolder);
    if (path.empty()) {
      builder.Refuse(data.folders[i], "not a folder name inside the installation folder");
      continue;
    }
    builder.Add(UninstallStepKind::RemoveEmptyFolder, AddBackslash(path));
  }
  if (!folderProtected) builder.Add(UninstallStepKind::RemoveEmptyFolder, installFolder);

  const size_t afterStep = plan.steps.size();
  builder.Program(data.afterUninst, data.afterParam, installFolder);
  if (plan.steps.size() > afterStep && PathInside(plan.steps.back().path, installFolder)) {
    const std::string program = plan.steps.back().path;
    builder.Add(UninstallStepKind::DeleteFile, program);
    builder.RemoveEmptyFoldersUpTo(program, installFolder);
    if (!folderProtected) builder.Add(UninstallStepKind::RemoveEmptyFolder, installFolder);
  }
  return plan;
}

}  // namespace qv
