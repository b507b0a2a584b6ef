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
#include "platform/install_journal_undo_win.h"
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

using namespace journal;

// The one active journal (see install_journal.h for why it is process-wide).
InstallJournal::State* g_active = nullptr;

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
    state.journal.Reset();
    summary = journal::UndoThisRun(state.records, state.keepFolder);
  } else {
    for (const std::string& kept : state.keptCopies) RemoveKeptCopy(kept);
    if (state.keepFolderMade) RemoveKeepFolder(state.keepFolder);
  }
  state_.reset();
  return summary;
}

}  // namespace qv
