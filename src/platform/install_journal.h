#pragma once
// Rollback of an installation. While an installation runs, every file it
// replaces is first kept aside (moved, or copied where it cannot be moved,
// into the kept-aside folder on the installation folder's volume), and every
// file, folder, registry key and value it creates or changes is recorded in
// the journal there (install_journal_format.h) before the change is made. A
// failed or cancelled installation puts everything back in reverse order; a
// successful one removes the kept copies. The next run of the installer
// finishes (committed) or undoes (not committed) a journal that a killed run
// left behind.
//
// The writing steps are spread over every layer (extraction, links, the
// registry, the user tasks, uninstall.dat), and each calls the hooks below
// just before it writes. Like the run log, the active journal is the one
// process-wide state behind them: threading it through every seam would widen
// each interface for a line of bookkeeping. While no journal is active the
// hooks do nothing, so every step writes exactly as it always did.
//
// The kept-aside folder serves a second purpose even without rollback: a file
// that cannot be overwritten because a running program holds it, but can be
// renamed, is moved there and the new file written at once (the old one is
// deleted at the end, or at the next restart when it is a running image).
// Windows builds only (install_journal_win.cpp).
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

// The kept-aside folder's name inside the installation folder.
constexpr char kKeptAsideFolderName[] = "~QvRollback";
constexpr char kJournalFileName[] = "journal.dat";

enum class FileWrite {
  kReplace,  // created anew or cut to length 0: the earlier file may be moved aside
  kModify,   // opened to change part of it: the earlier file is copied aside
};

// Before a file is written. False: it could not be kept aside (or lies in the
// kept-aside folder), and must not be written.
bool JournalFileWrite(const std::string& path, FileWrite kind);
// After a folder was created.
void JournalFolderCreated(const std::string& path);
// Before a registry value is set; `root` is the predefined key's number
// (0x80000000 and up). Records the keys that the write will create and the
// value it replaces.
void JournalRegistryWrite(uint32_t root, const std::string& keyPath, const std::string& valueName);
// A file that could not be opened for writing because it is held: moved into
// the kept-aside folder when the system allows it. True when it was moved
// (the caller then writes the new file at once).
bool MoveHeldFileAside(const std::string& path);

// What an undo did, for the run log and the caller.
struct RollbackSummary {
  uint32_t filesRemoved = 0;
  uint32_t filesRestored = 0;
  uint32_t foldersRemoved = 0;
  uint32_t registryRestored = 0;
  uint32_t failed = 0;  // changes that could not be put back (or were refused)
};
std::string DescribeRollback(const RollbackSummary& summary);

class InstallJournal {
 public:
  enum class Mode {
    kHeldFilesOnly,  // only the kept-aside folder for held files; nothing is recorded
    kRollback,       // every change is recorded and can be undone
  };

  InstallJournal();
  ~InstallJournal();
  InstallJournal(const InstallJournal&) = delete;
  InstallJournal& operator=(const InstallJournal&) = delete;

  // Makes the kept-aside folder (and, for kRollback, the installation folder
  // when it is missing, recorded, and the journal) and activates the hooks.
  // False when that failed: the installation then goes on as without
  // rollback.
  bool Begin(const std::string& installFolder, Mode mode);
  bool rollback() const;
  // The installation succeeded: the kept copies go (a held one at the next
  // restart), then the journal and the kept-aside folder.
  void Commit();
  // The installation failed: every recorded change is put back, newest first.
  RollbackSummary Undo();

  // What an active journal holds; install_journal_win.cpp alone knows it.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Looks for a journal that a run which did not end left in `installFolder`
// (with its "\"). A committed one is finished, another is undone, with the
// journal's paths acted on only inside the installation folder and the shell's
// link folders, and registry values only under Software. Returns the log's
// words for what was done; empty when there was nothing.
std::string RecoverInterruptedInstallation(const std::string& installFolder);

// The kept copies that waited for a restart (a running program's image), and
// their folder, once nothing holds them any more: the uninstaller calls it
// after the program that it replaced has ended. A folder that still holds a
// journal stays.
void RemoveKeptAsideLeftovers(const std::string& installFolder);

}  // namespace qv
