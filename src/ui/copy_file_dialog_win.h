#pragma once
// The copy-file dialog (window 4): the current and the new file side by side
// with version, language and description, and the question whether to
// replace. The wizard window is disabled while it shows.
#include <string>

#include "setup/copy_file_ui.h"

namespace qv {

class LoginFallback;
class WindowServices;
struct TextTable;

constexpr int kCopyFileWindow = 4;
constexpr int kOldFileFrame = 44;
constexpr int kCurrentVersionText = 48;
constexpr int kCurrentLanguageText = 49;
constexpr int kCurrentDescriptionText = 50;
constexpr int kReplaceQuestionLabel = 51;
constexpr int kNewFileFrame = 52;
constexpr int kNewVersionText = 56;
constexpr int kNewLanguageText = 57;
constexpr int kNewDescriptionText = 58;
constexpr int kReplaceYesButton = 59;
constexpr int kReplaceNoButton = 60;

// The dialog's window title for the new file `source`.
std::string CopyFileDialogTitle(const TextTable& texts, const std::string& source);

class CopyFileDialog final : public CopyFileUi {
 public:
  CopyFileDialog(WindowServices& ui, const TextTable& texts, LoginFallback& login)
      : ui_(ui), texts_(texts), login_(login) {}
  // Shows the dialog; Yes copies with CopyFileWithLogin (true, whatever the
  // copy gave), No gives false; false without a question when the dialog
  // cannot be built.
  bool AskReplaceFile(const std::string& source, const std::string& target) override;
  void ShowCopyError() override;
  // The copy after Yes reports its failure to `report` (which may pass the
  // copy error back to this dialog) instead of to the dialog itself.
  void ReportCopiesTo(CopyFileUi& report) { report_ = &report; }

 private:
  WindowServices& ui_;
  const TextTable& texts_;
  LoginFallback& login_;
  CopyFileUi* report_ = this;
};

}  // namespace qv
