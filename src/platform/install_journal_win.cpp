// The installation journal on the running system: keeping files aside,
// recording changes as they are made, and putting them back.
#include <windows.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/path.h"
#include "base/path_compare.h"
#include "platform/folders.h"
#include "platform/install_journal.h"
#include "platform/install_journal_format.h"
#include "platform/removal.h"
#include "platform/run_log.h"
#include "platform/system_win.h"
#include "platform/unique_handle_win.h"

namespace qv {

struct InstallJournal::State {
  Mode mode = Mode::kHeldFilesOnly;
  std::string installFolder;  // with "\"
  std::string keepFolder;     // with "\"
  UniqueFileHandle journal;
  std::vector<JournalRecord> records;
  std::set<std::string> seen;  // paths and registry values already recorded, folded to lower case
  uint32_t nextKept = 1;
  std::vector<std::string> keptCopies;  // kept-aside files to remove on success
  bool keepFolderMade = false;
};

namespace {

// The one active journal (see install_journal.h for why it is process-wide).
InstallJournal::State* g_active = nullptr;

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

bool Append(InstallJournal::State& state, const JournalRecord& record) {
  if (state.mode != InstallJournal::Mode::kRollback) return false;
  const std::string bytes = EncodeJournalRecord(record);
  if (bytes.empty()) return false;
  DWORD written = 0;
  // Flushed before the change is made: after a power loss the journal must
  // know at least as much as the disk holds.
  if (!WriteFile(state.journal.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size() || !FlushFileBuffers(state.journal.Get())) {
    return false;
  }
  state.records.push_back(record);
  return true;
}

// The kept-aside folder, for its makers and the administrators only: the
// copies in it are the earlier program, and the journal decides what the
// next run does. One that is there already (a leftover whose removal waits
// for a restart) is used when it is a real folder, not a link.
bool MakeKeepFolder(InstallJournal::State& state) {
  if (state.keepFolderMade) return true;
  const std::string keep = WithoutBackslash(state.keepFolder);
  PrivateFolderSecurity security;
  if (!CreateDirectoryA(keep.c_str(), security.Attributes())) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(keep.c_str());
    if (error != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY) || IsReparsePoint(keep)) {
      return false;
    }
  }
  state.keepFolderMade = true;
  return true;
}

// A free name in the kept-aside folder.
std::string NextKeptName(InstallJournal::State& state) {
  for (;;) {
    const std::string name = KeptName(state.nextKept++);
    if (GetFileAttributesA((state.keepFolder + name).c_str()) == INVALID_FILE_ATTRIBUTES) return name;
  }
}

bool InKeepFolder(const InstallJournal::State& state, const std::string& path) {
  return PathInside(path, state.keepFolder) || SamePath(path, state.keepFolder);
}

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

// Keeps the earlier file at `path` aside before it is written.
bool KeepAside(InstallJournal::State& state, const std::string& path, FileWrite kind) {
  JournalRecord record;
  record.path = path;
  record.second = NextKeptName(state);
  const std::string kept = state.keepFolder + record.second;
  record.kind = kind == FileWrite::kReplace ? JournalKind::kFileMovedAside : JournalKind::kFileCopiedAside;
  if (!Append(state, record)) return false;
  if (kind == FileWrite::kReplace && MoveFileExA(path.c_str(), kept.c_str(), 0)) {
    LogStep("kept aside (moved): " + path);
    state.keptCopies.push_back(kept);
    return true;
  }
  // Another volume, or a file that cannot be moved: a copy keeps it.
  if (CopyFileA(path.c_str(), kept.c_str(), TRUE)) {
    LogStep("kept aside (copied): " + path);
    state.keptCopies.push_back(kept);
    return true;
  }
  LogStep("could not be kept aside: " + path + " (system error " + std::to_string(GetLastError()) + ")");
  return false;
}

}  // namespace

bool JournalFileWrite(const std::string& path, FileWrite kind) {
  InstallJournal::State* state = g_active;
  if (state == nullptr) return true;
  if (InKeepFolder(*state, path)) {
    LogStep("not written into the kept-aside folder: " + path);
    return false;
  }
  if (state->mode != InstallJournal::Mode::kRollback) return true;
  const std::string key = "f" + Folded(path);
  if (state->seen.count(key) != 0) return true;
  bool ok = true;
  if (IsFile(path)) {
    ok = KeepAside(*state, path, kind);
  } else if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    JournalRecord record;
    record.kind = JournalKind::kFileCreated;
    record.path = path;
    ok = Append(*state, record);
  }
  if (ok) state->seen.insert(key);
  return ok;
}

void JournalFolderCreated(const std::string& path) {
  InstallJournal::State* state = g_active;
  if (state == nullptr || state->mode != InstallJournal::Mode::kRollback) return;
  JournalRecord record;
  record.kind = JournalKind::kFolderCreated;
  record.path = WithoutBackslash(path);
  if (!Append(*state, record)) LogStep("journal: folder not recorded: " + path);
}

void JournalRegistryWrite(uint32_t root, const std::string& keyPath, const std::string& valueName) {
  InstallJournal::State* state = g_active;
  if (state == nullptr || state->mode != InstallJournal::Mode::kRollback) return;
  const std::string valueKey = "r" + std::to_string(root) + ":" + Folded(keyPath) + "\\\\" + Folded(valueName);
  if (state->seen.count(valueKey) != 0) return;
  state->seen.insert(valueKey);
  // The keys the write will create, outermost first.
  for (size_t end = 0; end != std::string::npos;) {
    end = keyPath.find('\\', end + 1);
    const std::string level = keyPath.substr(0, end);
    if (level.empty()) continue;
    UniqueRegKey probe;
    if (RegOpenKeyExA(RootKey(root), level.c_str(), 0, KEY_READ, probe.Put()) == ERROR_SUCCESS) continue;
    const std::string levelKey = "k" + std::to_string(root) + ":" + Folded(level);
    if (state->seen.count(levelKey) != 0) continue;
    state->seen.insert(levelKey);
    JournalRecord created;
    created.kind = JournalKind::kRegistryKey;
    created.root = root;
    created.path = level;
    (void)Append(*state, created);
  }
  JournalRecord record;
  record.kind = JournalKind::kRegistryValue;
  record.root = root;
  record.path = keyPath;
  record.second = valueName;
  UniqueRegKey key;
  if (RegOpenKeyExA(RootKey(root), keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Put()) == ERROR_SUCCESS) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        size <= kJournalDataMax) {
      record.data.resize(size);
      if (RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(size ? &record.data[0] : nullptr), &size) == ERROR_SUCCESS) {
        record.data.resize(std::min<size_t>(size, record.data.size()));
        record.existed = true;
        record.type = type;
      }
    }
  }
  if (!Append(*state, record)) LogStep("journal: registry value not recorded: " + keyPath + " \\ " + valueName);
}

bool MoveHeldFileAside(const std::string& path) {
  InstallJournal::State* state = g_active;
  if (state == nullptr || !IsFile(path) || InKeepFolder(*state, path) || !MakeKeepFolder(*state)) return false;
  const std::string kept = state->keepFolder + NextKeptName(*state);
  if (!MoveFileExA(path.c_str(), kept.c_str(), 0)) return false;
  LogStep("held file moved aside, replaced at once: " + path);
  state->keptCopies.push_back(kept);
  return true;
}

std::string DescribeRollback(const RollbackSummary& summary) {
  return std::to_string(summary.filesRestored) + " files restored, " + std::to_string(summary.filesRemoved) +
         " files removed, " + std::to_string(summary.foldersRemoved) + " folders removed, " +
         std::to_string(summary.registryRestored) + " registry values put back, " + std::to_string(summary.failed) +
         " not put back";
}

InstallJournal::InstallJournal() = default;

InstallJournal::~InstallJournal() {
  // Neither committed nor undone (the run is ending some other way): the
  // journal stays for the next run, and the hooks go quiet.
  if (state_ && g_active == state_.get()) g_active = nullptr;
}

bool InstallJournal::rollback() const { return state_ && state_->mode == Mode::kRollback; }

bool InstallJournal::Begin(const std::string& installFolder, Mode mode) {
  auto state = std::make_unique<State>();
  state->mode = mode;
  state->installFolder = AddBackslash(installFolder);
  state->keepFolder = state->installFolder + kKeptAsideFolderName + "\\";
  // The installation folder's missing levels, made here so that the journal
  // has a home, and recorded once it has.
  std::vector<std::string> created;
  if (mode == Mode::kRollback) {
    for (const std::string& step : FolderPathSteps(state->installFolder)) {
      const DWORD attributes = GetFileAttributesA(step.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      if (!CreateDirectoryA(step.c_str(), nullptr)) break;
      created.push_back(step);
    }
  } else {
    // Made only when a held file needs it (MoveHeldFileAside).
    state_ = std::move(state);
    g_active = state_.get();
    return true;
  }
  const std::string keep = WithoutBackslash(state->keepFolder);
  if (!MakeKeepFolder(*state)) {
    for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryA(it->c_str());
    return false;
  }
  if (mode == Mode::kRollback) {
    const std::string journalPath = state->keepFolder + kJournalFileName;
    state->journal.Reset(CreateFileA(journalPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string header = EncodeJournalHeader();
    DWORD written = 0;
    JournalRecord begin;
    begin.kind = JournalKind::kBegin;
    begin.path = state->installFolder;
    begin.second = state->keepFolder;
    bool ok = state->journal &&
              WriteFile(state->journal.Get(), header.data(), static_cast<DWORD>(header.size()), &written, nullptr) &&
              written == header.size() && Append(*state, begin);
    for (const std::string& folder : created) {
      JournalRecord record;
      record.kind = JournalKind::kFolderCreated;
      record.path = WithoutBackslash(folder);
      ok = ok && Append(*state, record);
    }
    if (!ok) {
      state->journal.Reset();
      DeleteFileA(journalPath.c_str());
      RemoveDirectoryA(keep.c_str());
      for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryA(it->c_str());
      LogStep("rollback journal could not be made in " + state->keepFolder);
      return false;
    }
    LogStep("rollback journal: " + journalPath);
  }
  state_ = std::move(state);
  g_active = state_.get();
  return true;
}

void InstallJournal::Commit() {
  if (!state_) return;
  if (g_active == state_.get()) g_active = nullptr;
  State& state = *state_;
  if (state.mode == Mode::kRollback) {
    JournalRecord committed;
    committed.kind = JournalKind::kCommitted;
    (void)Append(state, committed);
  }
  for (const std::string& kept : state.keptCopies) RemoveKeptCopy(kept);
  state.journal.Reset();
  if (state.mode == Mode::kRollback) (void)DeleteFileA((state.keepFolder + kJournalFileName).c_str());
  if (state.keepFolderMade) RemoveKeepFolder(state.keepFolder);
  state_.reset();
}

RollbackSummary InstallJournal::Undo() {
  RollbackSummary summary;
  if (!state_) return summary;
  if (g_active == state_.get()) g_active = nullptr;
  State& state = *state_;
  if (state.mode == Mode::kRollback) {
    const PathRule everything;
    summary = UndoRecords(state.records, state.keepFolder, everything);
    state.journal.Reset();
    // A change that could not be put back keeps the journal, and its kept
    // copy, for the next run.
    if (summary.failed == 0) {
      (void)DeleteFileA((state.keepFolder + kJournalFileName).c_str());
      RemoveDirectoryA(WithoutBackslash(state.keepFolder).c_str());
      RemoveCreatedFoldersAgain(state.records, everything, summary);
    }
  } else {
    for (const std::string& kept : state.keptCopies) RemoveKeptCopy(kept);
    if (state.keepFolderMade) RemoveKeepFolder(state.keepFolder);
  }
  state_.reset();
  return summary;
}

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
