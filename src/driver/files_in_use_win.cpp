#include "driver/files_in_use_win.h"

#include "base/path.h"
#include "platform/files_in_use.h"
#include "platform/run_log.h"
#include "setup/run_record.h"
#include "ui/files_in_use_window_win.h"

namespace qv {
namespace {

// A program gets this long to close when asked before it is ended.
constexpr uint32_t kCloseGraceMilliseconds = 10000;

std::string HolderLine(const FileHolder& holder) {
  return holder.name + " (process " + std::to_string(holder.processId) + ")";
}

// The window's lines: the programs, then the held files themselves, so that
// a file whose program the system cannot name is still shown.
std::vector<std::string> Lines(const FilesInUse& found) {
  std::vector<std::string> lines;
  for (const FileHolder& holder : found.holders) lines.push_back(HolderLine(holder));
  for (const std::string& file : found.heldFiles) lines.push_back(file);
  return lines;
}

void Log(const FilesInUse& found) {
  for (const std::string& file : found.heldFiles) LogStep("file in use: " + file);
  for (const FileHolder& holder : found.holders) LogStep("held by: " + HolderLine(holder));
}

}  // namespace

void SettleFilesInUse(const std::vector<std::string>& replaced, const RunRecord& record, WindowServices* ui,
                      const TextTable& texts) {
  if (replaced.empty()) return;
  bool closed = false;
  for (;;) {
    const FilesInUse found = FindFilesInUse(replaced);
    if (!found.Any()) return;
    Log(found);
    FilesInUseAnswer answer = FilesInUseAnswer::kContinue;
    if (ui != nullptr) {
      answer = AskAboutFilesInUse(*ui, texts, Lines(found), !found.holders.empty());
    } else if (record.closeApplications != 0 && !closed && !found.holders.empty()) {
      // A silent run closes them once; what still holds files after that
      // is left to the copy like everything else.
      answer = FilesInUseAnswer::kClose;
    }
    switch (answer) {
      case FilesInUseAnswer::kRetry: LogStep("files in use: retry"); break;
      case FilesInUseAnswer::kClose: {
        LogStep("files in use: closing the programs");
        closed = true;
        for (const FileHolder& holder : CloseFileHolders(found.holders, kCloseGraceMilliseconds)) {
          LogStep("could not be closed: " + HolderLine(holder));
        }
        break;
      }
      case FilesInUseAnswer::kContinue: LogStep("files in use: going on"); return;
    }
  }
}

}  // namespace qv
