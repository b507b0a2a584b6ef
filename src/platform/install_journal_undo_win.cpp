// Putting a journal's changes back: those of the running installation (every
// path its own), and those of a journal read back after a crash (only paths
// the rule accepts, acted on through checked handles).
#include "platform/install_journal_undo_win.h"

#include <vector>

#include "base/path.h"
#include "base/path_compare.h"
#include "platform/folders.h"
#include "platform/removal.h"
#include "platform/run_log.h"
#include "platform/unique_handle_win.h"

namespace qv {
namespace journal {

std::string Folded(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::string WithoutBackslash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HKEY RootKey(uint32_t root) { return reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<LONG>(root))); }

// Removes a kept copy that is no longer needed; a running image is deleted
// at the next restart.
void RemoveKeptCopy(const std::string& path) {
  if (DeleteFileA(path.c_str())) return;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(path.c_str())) return;
  if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    LogStep("kept copy held, deleted at the next restart: " + path);
  } else {
    LogStep("kept copy not removed: " + path);
  }
}

void RemoveKeepFolder(const std::string& keepFolder) {
  const std::string folder = WithoutBackslash(keepFolder);
  if (!RemoveDirectoryA(folder.c_str())) (void)MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

namespace {

// Which paths of a journal may be acted on. Recorded in this run: all of
// them. Read back after a crash: those whose final path lies inside the
// installation folder or the shell's link folders.
class PathRule {
 public:
  PathRule() = default;
  explicit PathRule(const std::string& installFolder) : checked_(true) {
    AddRoot(installFolder);
    for (int32_t code : {0x02, 0x17, 0x0B, 0x16, 0x10, 0x19}) AddRoot(SpecialFolder(code));
  }
  bool Allows(const std::string& path) const {
    if (!checked_) return true;
    // The object when it is there, else the folder it would be made in.
    std::string final = FinalPathOf(path);
    if (final.empty()) {
      final = FinalPathOf(WithoutBackslash(FolderPart(WithoutBackslash(path))));
      if (final.empty()) return false;
    }
    return AllowsFinal(final);
  }
  bool AllowsFinal(const std::string& final) const {
    if (!checked_) return true;
    for (const std::string& root : roots_) {
      if (SamePath(final, root) || PathInside(final, root)) return true;
    }
    return false;
  }
  bool AllowsRegistry(uint32_t root, const std::string& key) const {
    if (!checked_) return true;
    if (key.find("..") != std::string::npos) return false;
    if (root == 0x80000000u) return true;  // the classes (file associations)
    return (root == 0x80000001u || root == 0x80000002u) && Folded(key).compare(0, 9, "software\\") == 0;
  }
  bool checked() const { return checked_; }

 private:
  void AddRoot(const std::string& folder) {
    if (folder.empty()) return;
    const std::string final = FinalPathOf(WithoutBackslash(folder));
    if (!final.empty()) roots_.push_back(final);
  }
  bool checked_ = false;
  std::vector<std::string> roots_;
};

void DeleteKeyIfEmpty(HKEY root, const std::string& keyPath) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return;
  DWORD subkeys = 0, values = 0;
  if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  key.Reset();
  if (subkeys == 0 && values == 0) RegDeleteKeyA(root, keyPath.c_str());
}

bool RestoreValue(const JournalRecord& record) {
  if (!record.existed) {
    UniqueRegKey key;
    if (RegOpenKeyExA(RootKey(record.root), record.path.c_str(), 0, KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS) {
      return true;  // its key is gone: so is the value
    }
    const LONG deleted = RegDeleteValueA(key.Get(), record.second.c_str());
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
  }
  UniqueRegKey key;
  if (RegCreateKeyA(RootKey(record.root), record.path.c_str(), key.Put()) != ERROR_SUCCESS) return false;
  return RegSetValueExA(key.Get(), record.second.c_str(), 0, record.type,
                        reinterpret_cast<const BYTE*>(record.data.data()),
                        static_cast<DWORD>(record.data.size())) == ERROR_SUCCESS;
}

// Puts one change back; false when it could not be (or was refused).
bool UndoRecord(const JournalRecord& record, const std::string& keepFolder, const PathRule& rule,
                RollbackSummary& summary) {
  switch (record.kind) {
    case JournalKind::kFileCreated: {
      // Gone already (a temporary file its writer removed): nothing to do.
      if (GetFileAttributesA(record.path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
      if (!rule.Allows(record.path)) return false;
      if (rule.checked()) {
        const RemovalResult result = RemoveFile(record.path, [&](const std::string& f) { return rule.AllowsFinal(f); });
        if (result == RemovalResult::Removed) ++summary.filesRemoved;
        return result == RemovalResult::Removed || result == RemovalResult::Missing;
      }
      if (!IsFile(record.path)) return true;
      SetFileAttributesA(record.path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(record.path.c_str())) return false;
      ++summary.filesRemoved;
      return true;
    }
    case JournalKind::kFileMovedAside:
    case JournalKind::kFileCopiedAside: {
      const std::string kept = keepFolder + record.second;
      // Not kept (the move had not happened yet): the earlier file never left.
      if (!IsFile(kept)) return true;
      if (!rule.Allows(record.path)) return false;
      if (IsFile(record.path)) SetFileAttributesA(record.path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!MoveFileExA(kept.c_str(), record.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // The newer file is held where it can only be renamed (a running
        // program image, the uninstaller itself): it goes aside, to be
        // deleted at the next restart, and the earlier one takes its place.
        const std::string newer = kept + "n";
        if (!MoveFileExA(record.path.c_str(), newer.c_str(), 0)) return false;
        if (!MoveFileExA(kept.c_str(), record.path.c_str(), 0)) {
          (void)MoveFileExA(newer.c_str(), record.path.c_str(), 0);
          return false;
        }
        RemoveKeptCopy(newer);
      }
      ++summary.filesRestored;
      return true;
    }
    case JournalKind::kFolderCreated: {
      if (GetFileAttributesA(WithoutBackslash(record.path).c_str()) == INVALID_FILE_ATTRIBUTES) return true;
      if (rule.checked()) {
        if (!rule.Allows(record.path)) return false;
        const RemovalResult result =
            RemoveEmptyFolder(record.path, [&](const std::string& f) { return rule.AllowsFinal(f); });
        if (result == RemovalResult::Removed) ++summary.foldersRemoved;
        return result != RemovalResult::Failed && result != RemovalResult::Refused;
      }
      // A folder that is not empty holds what is not ours: it stays.
      if (RemoveDirectoryA(WithoutBackslash(record.path).c_str())) ++summary.foldersRemoved;
      return true;
    }
    case JournalKind::kRegistryValue:
      if (!rule.AllowsRegistry(record.root, record.path)) return false;
      if (!RestoreValue(record)) return false;
      ++summary.registryRestored;
      return true;
    case JournalKind::kRegistryKey:
      if (!rule.AllowsRegistry(record.root, record.path)) return false;
      DeleteKeyIfEmpty(RootKey(record.root), record.path);
      return true;
    case JournalKind::kBegin:
    case JournalKind::kCommitted: return true;
  }
  return true;
}

std::string RecordText(const JournalRecord& record) {
  switch (record.kind) {
    case JournalKind::kRegistryValue: return "registry value " + record.path + " \\ " + record.second;
    case JournalKind::kRegistryKey: return "registry key " + record.path;
    default: return record.path;
  }
}

RollbackSummary UndoRecords(const std::vector<JournalRecord>& records, const std::string& keepFolder,
                            const PathRule& rule) {
  RollbackSummary summary;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (!UndoRecord(*it, keepFolder, rule, summary)) {
      ++summary.failed;
      LogStep("rollback: not put back: " + RecordText(*it));
    }
  }
  return summary;
}

// After the journal and the kept-aside folder are gone, the folders that
// held them may be empty at last.
void RemoveCreatedFoldersAgain(const std::vector<JournalRecord>& records, const PathRule& rule,
                               RollbackSummary& summary) {
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->kind != JournalKind::kFolderCreated) continue;
    if (GetFileAttributesA(WithoutBackslash(it->path).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    RollbackSummary again;
    if (UndoRecord(*it, std::string(), rule, again)) summary.foldersRemoved += again.foldersRemoved;
  }
}

}  // namespace

RollbackSummary UndoThisRun(const std::vector<JournalRecord>& records, const std::string& keepFolder) {
  const PathRule everything;
  RollbackSummary summary = UndoRecords(records, keepFolder, everything);
  // A change that could not be put back keeps the journal, and its kept
  // copy, for the next run.
  if (summary.failed == 0) {
    (void)DeleteFileA((keepFolder + kJournalFileName).c_str());
    RemoveDirectoryA(WithoutBackslash(keepFolder).c_str());
    RemoveCreatedFoldersAgain(records, everything, summary);
  }
  return summary;
}

}  // namespace journal

using namespace journal;

void RemoveKeptAsideLeftovers(const std::string& installFolder) {
  const std::string keepFolder = AddBackslash(installFolder) + kKeptAsideFolderName + "\\";
  const std::string keep = WithoutBackslash(keepFolder);
  if (GetFileAttributesA(keep.c_str()) == INVALID_FILE_ATTRIBUTES || IsReparsePoint(keep) ||
      IsFile(keepFolder + kJournalFileName)) {
    return;
  }
  const std::string keepFinal = FinalPathOf(keep);
  if (keepFinal.empty()) return;
  const FinalPathRule inside = [&](const std::string& f) { return PathInside(f, keepFinal); };
  WIN32_FIND_DATAA found;
  UniqueFindHandle search(FindFirstFileA((keepFolder + "k*").c_str(), &found));
  if (!search) return;
  std::vector<std::string> names;
  do {
    std::string name = found.cFileName;
    // The writer's kept names, and those of a newer file moved aside ("n").
    if (!name.empty() && name.back() == 'n') name.pop_back();
    if (IsKeptName(name)) names.push_back(found.cFileName);
  } while (FindNextFileA(search.Get(), &found));
  search.Reset();
  for (const std::string& name : names) (void)RemoveFile(keepFolder + name, inside);
  (void)RemoveEmptyFolder(keep, [&](const std::string& f) { return SamePath(f, keepFinal); });
}

std::string RecoverInterruptedInstallation(const std::string& installFolder) {
  const std::string folder = AddBackslash(installFolder);
  const std::string keepFolder = folder + kKeptAsideFolderName + "\\";
  const std::string journalPath = keepFolder + kJournalFileName;
  if (!IsFile(journalPath) || IsReparsePoint(WithoutBackslash(keepFolder))) return std::string();
  const std::string keepFinal = FinalPathOf(WithoutBackslash(keepFolder));
  const std::string folderFinal = FinalPathOf(WithoutBackslash(folder));
  if (keepFinal.empty() || folderFinal.empty() || !PathInside(keepFinal, folderFinal)) return std::string();
  std::string bytes;
  if (!ReadCheckedFile(
          journalPath, [&](const std::string& f) { return PathInside(f, keepFinal); }, kJournalFileMax, &bytes)) {
    return "journal of an interrupted installation unreadable, left alone: " + journalPath;
  }
  const JournalReading reading = ReadJournal(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (reading.status == JournalReadStatus::kNotJournal || reading.records.empty()) {
    return "not a journal of this installer, left alone: " + journalPath;
  }
  // The journal must be the one of this folder: its own record says where it
  // was made, and that must be where it was found.
  const JournalRecord& begin = reading.records.front();
  if (!SamePath(FinalPathOf(WithoutBackslash(begin.path)), folderFinal) ||
      !SamePath(FinalPathOf(WithoutBackslash(begin.second)), keepFinal)) {
    return "journal of another folder, left alone: " + journalPath;
  }
  const PathRule rule(folder);
  if (reading.records.back().kind == JournalKind::kCommitted) {
    // The installation had succeeded; only its kept copies were left.
    for (const JournalRecord& record : reading.records) {
      if (record.kind != JournalKind::kFileMovedAside && record.kind != JournalKind::kFileCopiedAside) continue;
      const std::string kept = keepFolder + record.second;
      if (IsFile(kept)) RemoveKeptCopy(kept);
    }
    (void)DeleteFileA(journalPath.c_str());
    RemoveKeepFolder(keepFolder);
    return "interrupted installation finished (it had succeeded; kept copies removed)";
  }
  RollbackSummary summary = UndoRecords(reading.records, keepFolder, rule);
  if (summary.failed == 0) {
    (void)DeleteFileA(journalPath.c_str());
    RemoveDirectoryA(WithoutBackslash(keepFolder).c_str());
    RemoveCreatedFoldersAgain(reading.records, rule, summary);
  }
  return "interrupted installation undone: " + DescribeRollback(summary);
}

}  // namespace qv
