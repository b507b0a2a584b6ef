#pragma once
// Counts the copies of the user tasks that failed, so that the end of the
// installation can tell the truth about them, and decides when the copy error
// is shown: at once, as each failed copy reports it (the silent installation,
// where the actions' own messages are all the user gets), or once at the end
// of the installation (the wizard, which gathers every failure of the run into
// one message before its last page).
#include <cstdint>
#include <string>

#include "setup/copy_file_ui.h"

namespace qv {

class CopyFailureTally final : public CopyFileUi {
 public:
  enum class CopyErrors { kShowEach, kGatherForEnd };

  CopyFailureTally(CopyFileUi& dialog, CopyErrors errors) : dialog_(dialog), errors_(errors) {}

  bool AskReplaceFile(const std::string& source, const std::string& target) override {
    return dialog_.AskReplaceFile(source, target);
  }
  void ShowCopyError() override {
    if (errors_ == CopyErrors::kShowEach) dialog_.ShowCopyError();
  }
  void NoteCopyFailed() override { ++failed_; }

  uint32_t failed() const { return failed_; }

 private:
  CopyFileUi& dialog_;
  CopyErrors errors_;
  uint32_t failed_ = 0;
};

}  // namespace qv
