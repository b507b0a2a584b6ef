#pragma once
// What the journal's writer (install_journal_win.cpp) and its undo
// (install_journal_undo_win.cpp) share. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/install_journal.h"
#include "platform/install_journal_format.h"

namespace qv::journal {

// The text with A-Z folded to lower case, for comparing paths and names.
std::string Folded(const std::string& text);
// Without trailing "" (a drive root keeps its own).
std::string WithoutBackslash(std::string path);
// A file, not a folder.
bool IsFile(const std::string& path);
// The predefined registry key of a journal's root number.
HKEY RootKey(uint32_t root);
// Removes a kept copy that is no longer needed; a running image is deleted
// at the next restart.
void RemoveKeptCopy(const std::string& path);
// Removes the kept-aside folder, or schedules it for the next restart.
void RemoveKeepFolder(const std::string& keepFolder);
// Puts back the changes that the running installation recorded (every path
// its own), newest first; when all went back, the journal (already closed)
// and the kept-aside folder go, and the folders the run made.
RollbackSummary UndoThisRun(const std::vector<JournalRecord>& records, const std::string& keepFolder);

}  // namespace qv::journal
