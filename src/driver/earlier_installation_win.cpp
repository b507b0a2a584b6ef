/*
 * Finds an earlier installation of the same program, decides whether this version may replace it,
 * and carries its uninstall records into the new uninstall.dat. FindEarlierInstallation tries up
 * to two registry candidates and takes the first whose folder holds a readable uninstall.dat.
 * DecideOverEarlierInstallation stores that result in the installer and may end the run with a
 * refused downgrade. CarryForwardEarlierInstallation then merges the earlier data into the new
 * file when both share a folder, and records what this version no longer has. RemoveDroppedFiles
 * removes those entries, limited to paths below the earlier folder. Each call relies on what the
 * one before stored in installer.earlier.
 */
#include "driver/earlier_installation_win.h"

#include "actions/uninstall_data.h"
#include "actions/uninstall_plan.h"
#include "base/message_box.h"
#include "base/path.h"
#include "base/path_compare.h"
#include "driver/startup_win.h"
#include "driver/uninstall_removal_win.h"
#include "platform/ini_file.h"
#include "platform/process_rules.h"
#include "platform/registry_strings.h"
#include "platform/removal.h"
#include "platform/run_log.h"
#include "platform/setup_folder_win.h"
#include "setup/apply_settings.h"
#include "setup/uninstall_dat_keys.h"

namespace qv {
namespace {

// Used as the uninstaller's name when the candidate names none, and to build the uninstaller path
// for the system folder list.
constexpr char kDefaultUninstallerName[] = "Uninstall.exe";

// One place the registry says the earlier installation may be; `source` names that place in the
// log, and only the uninstall entry fills `uninstaller`.
struct Candidate {
  std::string folder;
  std::string version;
  std::string uninstaller;  // the uninstaller's file name
  std::string source;
};

// The uninstall entry goes in first, then the previous-installation key, so when both are usable
// FindEarlierInstallation takes the uninstall entry.
std::vector<Candidate> Candidates(const RunRecord& record) {
  const SetupConfig& c = record.config;
  std::vector<Candidate> candidates;
  // The entry is named by the GUID when there is one, else by ProgLink, else by the title.
  const std::string entryName = c.guid.empty() ? c.progLink.value_or(c.titel) : c.guid;
  if (IsSingleKeyName(entryName)) {
    const std::string key = UninstallKeyPath(c.guid, entryName);
    const std::string command = ReadRegistryString(RegistryRoot::LocalMachine, key, "UninstallString");
    const std::string program = ProgramOfCommand(command);
    Candidate entry;
    entry.folder = ReadRegistryString(RegistryRoot::LocalMachine, key, "InstallLocation");
    // Without InstallLocation the folder is that of the program in UninstallString; a program with
    // no "\" or "/" leaves it empty, and FindEarlierInstallation skips the candidate.
    if (entry.folder.empty()) entry.folder = FolderPart(program);
    entry.version = ReadRegistryString(RegistryRoot::LocalMachine, key, "DisplayVersion");
    entry.uninstaller = FileNamePart(program);
    entry.source = "uninstall entry HKEY_LOCAL_MACHINE\\" + key;
    candidates.push_back(entry);
  }
  // This key is read only for a GUID, from the current user, and gives no uninstaller name.
  if (IsSingleKeyName(c.guid)) {
    const std::string key = PreviousInstallationKey(c.guid);
    Candidate previous;
    previous.folder = ReadRegistryString(RegistryRoot::CurrentUser, key, kPreviousInstallDirValue);
    previous.version = ReadRegistryString(RegistryRoot::CurrentUser, key, kPreviousVersionValue);
    previous.source = "previous-installation key HKEY_CURRENT_USER\\" + key;
    candidates.push_back(previous);
  }
  return candidates;
}

// The log's wording for each removal result; the empty text only covers a value outside the listed
// ones.
const char* RemovalWords(RemovalResult result) {
  switch (result) {
    case RemovalResult::Removed: return "removed";
    case RemovalResult::Missing: return "already gone";
    case RemovalResult::Kept: return "kept (not empty)";
    case RemovalResult::ScheduledAtRestart: return "removed at the next restart (held open)";
    case RemovalResult::Failed: return "not removed";
    case RemovalResult::Refused: return "refused (a link, or not inside the installation folder)";
  }
  return "";
}

}  // namespace

EarlierInstallation FindEarlierInstallation(const RunRecord& record) {
  EarlierInstallation earlier;
  for (const Candidate& candidate : Candidates(record)) {
    if (candidate.folder.empty()) continue;
    // Both this folder and the new install folder pass through FinalFolder before SamePath
    // compares them in CarryForwardEarlierInstallation.
    const std::string folder = FinalFolder(AddBackslash(candidate.folder));
    UninstallData data;
    // A candidate without a readable uninstall.dat is logged and the next one tried; if none is
    // readable, the default-constructed result comes back.
    if (!LoadUninstallDataFile(folder, &data)) {
      LogStep(candidate.source + " names " + folder + ", which holds no readable uninstall.dat");
      continue;
    }
    if (!data.progDir.empty()) data.progDir = FinalFolder(data.progDir);
    earlier.found = true;
    earlier.folder = folder;
    earlier.version = candidate.version;
    earlier.source = candidate.source;
    earlier.data = std::move(data);
    // The trust check gets the folder and the uninstaller's name, Uninstall.exe when the candidate
    // names none, as every previous-installation candidate does.
    earlier.trust = InstallationTrust(
        folder, candidate.uninstaller.empty() ? std::string(kDefaultUninstallerName) : candidate.uninstaller);
    return earlier;
  }
  return earlier;
}

// Returns an exit code only when the run must end; nullopt lets the installation go on.
std::optional<ExitCode> DecideOverEarlierInstallation(Installer& installer) {
  const RunRecord& record = installer.record;
  EarlierInstallation& earlier = installer.earlier;
  // Stored in the installer, where CarryForwardEarlierInstallation and RemoveDroppedFiles read it
  // later.
  earlier = FindEarlierInstallation(record);
  if (!earlier.found) {
    LogStep("no earlier installation of this program");
    return std::nullopt;
  }
  LogStep("earlier installation in " + earlier.folder + " (" + earlier.source + "), version " +
          (earlier.version.empty() ? std::string("unknown") : earlier.version));
  if (earlier.trust.restricted) {
    // Its uninstall.dat may be somebody else's: only what the uninstaller's
    // restricted mode would remove of it is carried forward.
    LogStep("earlier installation restricted: " + earlier.trust.reason +
            "; only what lies inside its folder and its start-menu group is carried forward");
  }
  const bool allow = record.allowDowngrade != 0;
  // The package version is weighed against the installed one, under the package's noDowngrade flag
  // and the run's allowDowngrade.
  earlier.decision = DecideVersion(record.config.version, earlier.version, record.config.noDowngrade != 0, allow);
  LogStep(VersionDecisionText(earlier.decision, earlier.version, record.config.version, allow));
  if (earlier.decision != VersionDecision::kDowngradeRefused) return std::nullopt;
  // A silent run shows no window: the exit code and the log tell.
  if (record.silent == 0 && installer.ui) {
    const RequesterTexts& texts = installer.texts.requester;
    (void)installer.ui->ShowMessage(texts.newerInstalledTitle,
                                    NewerVersionMessage(texts.newerInstalledMessage, earlier.version),
                                    kMessageOk | kMessageWarningIcon);
  }
  // The setup folder is removed whether or not the message was shown, before the run ends with the
  // downgrade exit code.
  RemoveSetupFolder(record.setupFolder);
  return ExitCode::kDowngradeRefused;
}

void CarryForwardEarlierInstallation(Installer& installer) {
  EarlierInstallation& earlier = installer.earlier;
  // Nothing is carried when no earlier installation was found or the downgrade was refused.
  if (!earlier.found || earlier.decision == VersionDecision::kDowngradeRefused) return;
  const RunRecord& record = installer.record;
  const std::string folder = FinalFolder(record.installFolder);
  // Only an installation into the same folder replaces the earlier one; in another folder it stays
  // as it is, and the dropped lists are not set here.
  if (!SamePath(folder, earlier.folder)) {
    LogStep("the earlier installation in " + earlier.folder + " stays as it is: this one went into " + folder);
    return;
  }
  // The new uninstall.dat: the builder's lists, and what the installer wrote.
  const std::string path = folder + kUninstallDatFileName;
  PreferenceFile& ini = installer.preferences;
  UninstallData now;
  ini.OpenIniFile(path);
  // Reading falls back step by step: the full uninstall data, then only the installed lists, then
  // empty data, so the merge always has something to work on.
  if (!ini.IsOpen() || !ReadUninstallData(ini, &now)) {
    now = UninstallData();
    if (!ini.IsOpen() || !ReadInstalledLists(ini, &now)) now = UninstallData();
  }
  // Closed before WriteCarriedForward, which gets the same preference object and the path to
  // write.
  ini.CloseIniFile();

  const UninstallFolders folders = SystemUninstallFolders(folder, folder + kDefaultUninstallerName);
  // The restricted flag from the trust check narrows what is carried; entries left behind come
  // back in `left` with a reason.
  const CarriedForward carried = CarryForward(earlier.data, now, folders, earlier.trust.restricted);
  for (const RefusedEntry& left : carried.left) {
    LogStep("not carried forward from the earlier uninstall.dat: " + left.what + ": " + left.reason);
  }
  // With NoUninstall set nothing is written, yet the dropped lists below are still filled, so
  // RemoveDroppedFiles still acts on them.
  if (record.config.noUninstall == 0) {
    WriteCarriedForward(ini, path, now, carried);
    LogStep("carried forward from the earlier uninstall.dat: " + std::to_string(carried.files.size()) + " files, " +
            std::to_string(carried.folders.size()) + " folders, " + std::to_string(carried.records.size()) +
            " records");
    for (const std::string& carriedRecord : carried.records) LogStep("carried forward: " + carriedRecord);
  }
  if (now.files.empty()) LogStep("the new uninstall.dat lists no files: no file of the earlier version is removed");
  earlier.droppedFiles = carried.droppedFiles;
  earlier.droppedFolders = carried.droppedFolders;
}

void RemoveDroppedFiles(Installer& installer) {
  const EarlierInstallation& earlier = installer.earlier;
  const std::string& folder = earlier.folder;
  // Each removal is limited to final paths strictly below the earlier folder, as PathInside tests
  // them.
  const FinalPathRule inside = [&folder](const std::string& finalPath) { return PathInside(finalPath, folder); };
  // Files go before folders, so folders emptied by the file removals are empty when their turn
  // comes.
  for (const std::string& file : earlier.droppedFiles) {
    LogStep(std::string("not in this version: ") + file + ": " + RemovalWords(RemoveFile(file, inside)));
  }
  for (const std::string& dropped : earlier.droppedFolders) {
    LogStep(std::string("folder not in this version: ") + dropped + ": " +
            RemovalWords(RemoveEmptyFolder(dropped, inside)));
  }
}

}  // namespace qv
