/*
 * Decides how this installer's version stands to an earlier installation's, puts that decision
 * into words for the log, and works out what the new uninstall.dat takes over from the earlier
 * one. CarryForward runs the earlier data through PlanUninstall and keeps only entries whose
 * undoing step the plan holds. It then drops those the new data already covers, comparing
 * case-folded path keys and identity texts. WriteCarriedForward appends the result after the new
 * file's numbered keys and raises the counts. It numbers from the sizes of `now`'s lists, so it
 * must get the same `now` that CarryForward saw.
 */
#include "actions/earlier_installation.h"

#include <algorithm>
#include <optional>
#include <set>

#include "actions/uninstall_record.h"
#include "base/path.h"
#include "base/path_compare.h"
#include "base/text.h"
#include "platform/ini_file.h"
#include "setup/uninstall_dat_keys.h"
#include "setup/version_compare.h"

namespace qv {
namespace {

// Only A to Z are folded; every other byte, including letters outside ASCII, is left as it is, so
// keys match across ASCII case only.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A path as the identities below hold it: as Windows reads it, without
// regard to ASCII case, folders with their "\".
std::string PathKey(const std::string& path) { return LowerAscii(NormalizedFullPath(path)); }
// The trailing "\" makes "C:\App" and "C:\App\" one key. A PathKey of the same folder has no "\",
// so it never equals its FolderKey.
std::string FolderKey(const std::string& folder) { return LowerAscii(AddBackslash(NormalizedFullPath(folder))); }

// One text per thing that a record undoes, so that the same thing recorded
// twice (in another letter case, with a doubled "\", as another kind of
// link) counts once.
std::string Identity(const UninstallRecord& r) {
  // All five link kinds share the "link|" prefix, so a desktop link and a start-menu link at one
  // path count once; a copied file and a component at one path likewise share "file|". A registry
  // value gives "value|", the root's enum number, then the folded key path and value name, e.g.
  // "value|<n>|software\x|path".
  switch (r.kind) {
    case UninstallRecordKind::DesktopLink:
    case UninstallRecordKind::StartMenuLink:
    case UninstallRecordKind::DesktopInternetLink:
    case UninstallRecordKind::StartMenuInternetLink:
    case UninstallRecordKind::StartupLink: return "link|" + PathKey(r.path);
    case UninstallRecordKind::CopiedFile:
    case UninstallRecordKind::Component: return "file|" + PathKey(r.path);
    case UninstallRecordKind::RegistryValue:
      return "value|" + std::to_string(static_cast<int>(r.root)) + "|" + LowerAscii(r.keyPath) + "|" +
             LowerAscii(r.valueName);
    case UninstallRecordKind::Association: return "association|" + LowerAscii(r.extension + "|" + r.programName);
    case UninstallRecordKind::StartMenuGroup: return "group|" + FolderKey(r.path);
  }
  // A kind outside the switch gets the empty text, and all such records then share one identity.
  return std::string();
}
std::string LinkIdentity(const std::string& path) { return "link|" + PathKey(path); }
std::string GroupIdentity(const std::string& folder) { return "group|" + FolderKey(folder); }

// Matching here follows SamePath, not the case-folded keys; the callers pass paths already made
// full and normalized.
bool PlanHas(const UninstallPlan& plan, UninstallStepKind kind, const std::string& path) {
  return std::any_of(plan.steps.begin(), plan.steps.end(),
                     [&](const UninstallStep& step) { return step.kind == kind && SamePath(step.path, path); });
}

// True when the earlier installation's own uninstall would undo the record:
// its plan holds the step that does.
bool PlanUndoes(const UninstallPlan& plan, const UninstallRecord& r) {
  // Each record kind is checked against the one step kind that undoes it. Links match
  // DeleteLinkToInstallation, files and components DeleteFile, and a group matches
  // RemoveEmptyFolder with its trailing "\". Registry values and associations compare case-folded
  // fields, with the root compared exactly. A record whose step the plan refused finds no step and
  // is not carried.
  switch (r.kind) {
    case UninstallRecordKind::DesktopLink:
    case UninstallRecordKind::StartMenuLink:
    case UninstallRecordKind::DesktopInternetLink:
    case UninstallRecordKind::StartMenuInternetLink:
    case UninstallRecordKind::StartupLink:
      return PlanHas(plan, UninstallStepKind::DeleteLinkToInstallation, NormalizedFullPath(r.path));
    case UninstallRecordKind::CopiedFile:
    case UninstallRecordKind::Component:
      return PlanHas(plan, UninstallStepKind::DeleteFile, NormalizedFullPath(r.path));
    case UninstallRecordKind::RegistryValue:
      return std::any_of(plan.steps.begin(), plan.steps.end(), [&](const UninstallStep& step) {
        return step.kind == UninstallStepKind::DeleteRegistryValue && step.root == r.root &&
               LowerAscii(step.keyPath) == LowerAscii(r.keyPath) &&
               LowerAscii(step.valueName) == LowerAscii(r.valueName);
      });
    case UninstallRecordKind::Association:
      return std::any_of(plan.steps.begin(), plan.steps.end(), [&](const UninstallStep& step) {
        return step.kind == UninstallStepKind::RemoveAssociation &&
               LowerAscii(step.extension) == LowerAscii(r.extension) &&
               LowerAscii(step.programName) == LowerAscii(r.programName);
      });
    case UninstallRecordKind::StartMenuGroup:
      return PlanHas(plan, UninstallStepKind::RemoveEmptyFolder, AddBackslash(NormalizedFullPath(r.path)));
  }
  // A kind outside the switch is never carried.
  return false;
}

// The identities of everything the new uninstall.dat already undoes.
std::set<std::string> NewIdentities(const UninstallData& now) {
  std::set<std::string> identities;
  for (const std::string& text : now.taskRecords) {
    if (const std::optional<UninstallRecord> record = ParseUninstallRecord(text)) {
      identities.insert(Identity(*record));
    }
  }
  for (const std::string& link : now.startMenuLinks) {
    // Start-menu links count only when a start-menu folder is set, the same rule CarryForward
    // applies to the earlier links.
    if (!link.empty() && !now.startMenu.empty()) identities.insert(LinkIdentity(link));
  }
  if (!now.desktopIcon.empty()) identities.insert(LinkIdentity(now.desktopIcon));
  if (!now.startMenu.empty()) identities.insert(GroupIdentity(now.startMenu));
  return identities;
}

// The full paths (as keys) of a list of names relative to `installFolder`.
std::set<std::string> InstalledKeys(const std::vector<std::string>& names, const std::string& installFolder) {
  // Files and folders alike are keyed with FolderKey, and CarryForward inserts with FolderKey too,
  // so both sides carry the same trailing "\". Names whose InstalledPath is empty are skipped.
  std::set<std::string> keys;
  for (const std::string& name : names) {
    const std::string path = InstalledPath(name, installFolder);
    if (!path.empty()) keys.insert(FolderKey(path));
  }
  return keys;
}

}  // namespace

VersionDecision DecideVersion(const std::string& installing, const std::string& installed, bool noDowngrade,
                              bool allowDowngrade) {
  // Text of only blanks and tabs counts as empty. With installing "2.0" and installed "1.0", a
  // positive CompareVersions gives kUpgrade. A downgrade is refused only when noDowngrade is set
  // and allowDowngrade is not.
  if (Trim(installing, " \t").empty() || Trim(installed, " \t").empty()) return VersionDecision::kVersionUnknown;
  const int order = CompareVersions(installing, installed);
  if (order > 0) return VersionDecision::kUpgrade;
  if (order == 0) return VersionDecision::kRepair;
  if (noDowngrade && !allowDowngrade) return VersionDecision::kDowngradeRefused;
  return VersionDecision::kDowngradeAllowed;
}

// `installed` comes before `installing` here, the reverse of DecideVersion. `allowDowngrade` only
// picks the reason shown for kDowngradeAllowed.
std::string VersionDecisionText(VersionDecision decision, const std::string& installed, const std::string& installing,
                                bool allowDowngrade) {
  switch (decision) {
    case VersionDecision::kUpgrade: return "upgrade from " + installed + " to " + installing;
    case VersionDecision::kRepair: return "repair of " + installed + ": every file is written again";
    case VersionDecision::kDowngradeRefused:
      return "downgrade from " + installed + " to " + installing +
             " refused (Settings.NoDowngrade = 1; /ALLOWDOWNGRADE allows it)";
    case VersionDecision::kDowngradeAllowed:
      return "downgrade from " + installed + " to " + installing + " allowed (" +
             (allowDowngrade ? "/ALLOWDOWNGRADE" : "Settings.NoDowngrade = 0") + ")";
    case VersionDecision::kVersionUnknown:
      return "installed version \"" + installed + "\", this version \"" + installing +
             "\": no version to compare, installed over it as an upgrade";
  }
  return std::string();
}

std::string NewerVersionMessage(const std::string& message, const std::string& installedVersion) {
  // The placeholder is matched in its exact letter case.
  return ReplaceAll(message, "$Version", installedVersion);
}

CarriedForward CarryForward(const UninstallData& earlier, const UninstallData& now, const UninstallFolders& folders,
                            bool restricted) {
  CarriedForward carried;
  const UninstallPlan plan = PlanUninstall(earlier, folders, false, restricted);
  // The plan's refusals are reported whether or not anything else is carried.
  carried.left = plan.refused;
  // A ProgDir that names another folder: nothing of it is this folder's.
  if (plan.steps.empty()) return carried;
  // The base for InstalledPath, normalized and ending in "\".
  const std::string installFolder = AddBackslash(NormalizedFullPath(folders.installFolder));

  // Without the new lists nothing can be known to be dropped.
  const bool listsKnown = !now.files.empty();
  // `keep` starts with the new package's files. An earlier file is carried only when the plan
  // deletes it and its key is not yet in `keep`, which also removes duplicates within the earlier
  // list. For example, with new "app.exe" and earlier "app.exe" and "old.dll", only old.dll is
  // carried, and it is dropped unless a copy task of the new installation recorded it.
  std::set<std::string> keep = InstalledKeys(now.files, installFolder);
  std::set<std::string> identities = NewIdentities(now);
  for (const std::string& name : earlier.files) {
    const std::string path = InstalledPath(name, installFolder);
    if (path.empty() || !PlanHas(plan, UninstallStepKind::DeleteFile, path)) continue;
    if (!keep.insert(FolderKey(path)).second) continue;
    carried.files.push_back(name);
    // A file that a copy task of the new installation wrote stays.
    if (listsKnown && identities.count("file|" + PathKey(path)) == 0) carried.droppedFiles.push_back(path);
  }
  std::set<std::string> keepFolders = InstalledKeys(now.folders, installFolder);
  for (const std::string& name : earlier.folders) {
    const std::string path = InstalledPath(name, installFolder);
    // The path gets a "\" to match the form of RemoveEmptyFolder steps.
    if (path.empty() || !PlanHas(plan, UninstallStepKind::RemoveEmptyFolder, AddBackslash(path))) continue;
    if (!keepFolders.insert(FolderKey(path)).second) continue;
    carried.folders.push_back(name);
    if (listsKnown) carried.droppedFolders.push_back(AddBackslash(path));
  }
  // Innermost first: a folder's path is longer than the path of any folder
  // that holds it.
  std::stable_sort(carried.droppedFolders.begin(), carried.droppedFolders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

  // `identities` already holds the new file's records, so anything the new file undoes is skipped.
  // Inserting here also makes the same earlier thing, recorded twice, count once, with the first
  // one carried.
  auto carry = [&](const UninstallRecord& record, const std::string& text) {
    if (!PlanUndoes(plan, record)) return;
    if (!identities.insert(Identity(record)).second) return;
    carried.records.push_back(text);
  };
  // The earlier start-menu group first: the links in it count as the
  // program's own.
  if (!earlier.startMenu.empty()) {
    UninstallRecord group;
    group.kind = UninstallRecordKind::StartMenuGroup;
    group.path = AddBackslash(NormalizedFullPath(earlier.startMenu));
    // The stored text is the kind's number, "|" and the normalized path with its trailing "\".
    carry(group, std::to_string(static_cast<int>(group.kind)) + "|" + group.path);
  }
  for (const std::string& text : earlier.taskRecords) {
    if (const std::optional<UninstallRecord> record = ParseUninstallRecord(text)) carry(*record, text);
  }
  // Task records were carried before this point, so a link recorded both as a task and as a
  // start-menu or desktop link is carried once, as the task record. The desktop icon is always
  // queued and is skipped when empty.
  std::vector<std::pair<UninstallRecordKind, std::string>> links;
  if (!earlier.startMenu.empty()) {
    for (const std::string& link : earlier.startMenuLinks) links.emplace_back(UninstallRecordKind::StartMenuLink, link);
  }
  links.emplace_back(UninstallRecordKind::DesktopLink, earlier.desktopIcon);
  for (const auto& [kind, link] : links) {
    if (link.empty()) continue;
    UninstallRecord record;
    record.kind = kind;
    record.path = NormalizedFullPath(link);
    carry(record, std::to_string(static_cast<int>(kind)) + "|" + record.path);
  }
  return carried;
}

void WriteCarriedForward(PreferenceFile& ini, const std::string& path, const UninstallData& now,
                         const CarriedForward& carried) {
  if (carried.files.empty() && carried.folders.empty() && carried.records.empty()) return;
  using Key = UninstallDatKey;
  ini.OpenIniFile(path);
  // A list and its count: the count in its group, the numbered keys after
  // the ones the new file has.
  auto append = [&ini](Key count, Key numbered, size_t had, const std::vector<std::string>& values) {
    if (values.empty()) return;
    ini.SelectIniGroup(GroupOf(count));
    // The count becomes the new file's count plus the carried ones, and numbering goes on after
    // the new entries. With 12 files and 3 carried, the count is 15 and the keys are numbered 13
    // to 15.
    ini.WriteIniString(KeyOf(count), std::to_string(had + values.size()));
    // The count and the numbered keys may live in different groups, so the group is selected
    // again.
    ini.SelectIniGroup(GroupOf(numbered));
    for (size_t i = 0; i < values.size(); ++i) ini.WriteIniString(NumberedKey(numbered, had + i + 1), values[i]);
  };
  append(Key::kFileCount, Key::kFile, now.files.size(), carried.files);
  append(Key::kFolderCount, Key::kFolder, now.folders.size(), carried.folders);
  append(Key::kRecordCount, Key::kTask, now.taskRecords.size(), carried.records);
  // The file is closed only after all three lists are appended.
  ini.CloseIniFile();
}

}  // namespace qv
