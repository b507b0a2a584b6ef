#pragma once
// The wizard on the running system: the window, the page flow's event loop,
// the install command and the end sequence, with the run's own objects.
#include "driver/exit_codes.h"

namespace qv {

struct Installer;

// Builds the wizard window and runs it until Cancel, Finish or a close
// request, then runs the end sequence (also when the window cannot be built).
// The start-up takes the orderly exit afterwards, with the returned code:
// cancelled or closed before the installation, no window, or what the
// installation achieved.
ExitCode RunWizardAndEndSequence(Installer& installer);

}  // namespace qv
