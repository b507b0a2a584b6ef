#pragma once
// A program that removes the folder it runs from cannot delete its own file
// while it runs. The uninstaller therefore copies itself into a folder of the
// installer's kind (the temporary folder, a new GUID, an access list for the
// current user, the Administrators and SYSTEM only, so nobody else can plant
// or swap the copy) and lets the copy do the work. An elevated uninstaller
// makes it where only the Administrators and SYSTEM can write (the system's
// protected temporary folder, an access list without the user): the user's
// own unelevated programs could otherwise swap the copy before it starts with
// an administrator's rights. The copy is written through a handle of a file
// that did not exist before, and held open without write sharing until the
// started copy holds it itself. The process the user
// started waits for the copy's result and ends with it; the copy then waits
// for that process to end and removes what is left of it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/unique_handle_win.h"

namespace qv {

struct WorkingCopy {
  std::string path;       // empty when no copy could be made
  UniqueFileHandle held;  // read-only, shared for reading only: nobody can change the copy
};

// Copies `program` into a new private folder; the copy's full path is empty
// when the folder or the copy cannot be made (nothing is left behind then).
WorkingCopy MakeWorkingCopy(const std::string& program);

// Starts the copy with the command line that `commandLine` makes from the
// decimal values of two handles it inherits: this process (to wait for) and
// the write end of a pipe for the result. Returns the result the copy
// reports, or its exit code when it ends without reporting; nothing when it
// cannot be started.
// The held handle is let go once the started copy holds its file.
std::optional<int> RunWorkingCopy(WorkingCopy& copy,
                                  const std::function<std::string(uint64_t parent, uint64_t pipe)>& commandLine);

// In the copy: hands the result to the waiting process and closes the pipe.
void ReportWorkingCopyResult(uint64_t pipe, int result);
// In the copy: waits until the process that started it has ended.
void WaitForStarter(uint64_t parent);
// In the copy: its own file and its folder are removed at the next restart
// (where the system allows it; the file is in use until this process ends).
void ScheduleWorkingCopyRemoval(const std::string& copyPath);

}  // namespace qv
