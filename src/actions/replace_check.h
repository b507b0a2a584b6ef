#pragma once
// The check before a user task replaces a file: a missing target is copied at
// once, an existing one only after the user has compared the two versions in
// the copy-file dialog and answered Yes. A copy that fails for lack of rights
// gets one retry after the administrator login (platform/copy_with_login.h).
#include <string>

#include "setup/copy_file_ui.h"

namespace qv {

class LoginFallback;

// True when the target did not exist (a copy was attempted) or the user chose
// Yes; false when the user chose No or the dialog could not be opened. Windows
// builds only.
bool ReplaceFileCheck(const std::string& source, const std::string& target, LoginFallback& login, CopyFileUi& ui);

}  // namespace qv
