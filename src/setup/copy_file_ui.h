#pragma once
// What the replace check asks of the user (ui/copy_file_dialog_win.h): whether
// an existing file is to be replaced, and what to say when a copy failed.
#include <string>

#include "platform/copy_with_login.h"

namespace qv {

class CopyFileUi : public CopyFailureReport {
 public:
  // Shows the copy-file dialog for the two files; on Yes it copies with
  // CopyFileWithLogin. True for Yes, false for No or when the dialog failed.
  virtual bool AskReplaceFile(const std::string& source, const std::string& target) = 0;
};

}  // namespace qv
