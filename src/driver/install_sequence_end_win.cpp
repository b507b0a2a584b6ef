// The end sequence's steps on the running system.
#include <windows.h>

#include "driver/companion_programs.h"
#include "driver/install_sequence_win.h"
#include "driver/silent_install_win.h"
#include "platform/admin_login_win.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/setup_folder_win.h"

namespace qv {

void WindowsEndSteps::EndImpersonation() {
  if (session_ != nullptr) session_->EndImpersonation();
}

void WindowsEndSteps::RunAfterSetupProgram(bool cancelled) { qv::RunAfterSetupProgram(record_, cancelled); }

void WindowsEndSteps::RemoveSetupFolder(const std::string& folder) { qv::RemoveSetupFolder(folder); }

// SetupPromptReboot of the setup library, loaded by its full path in the
// system folder.
void WindowsEndSteps::PromptReboot() { (void)PromptSystemRestart(); }

bool WindowsEndSteps::FileExists(const std::string& path) { return qv::FileExists(path); }

void WindowsEndSteps::StartProgram(const std::string& program, const std::string& workingFolder) {
  (void)qv::StartProgram(program, std::string(), workingFolder, 0);
}

}  // namespace qv
