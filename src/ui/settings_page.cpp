/*
 * Copies a settled run record into the wizard's controls and hides the controls that do not apply.
 * It writes only one value back into the record, the full start-menu folder path.
 */
#include "ui/settings_page.h"

#include "base/path.h"
#include "platform/folders.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "ui/window_services.h"
#include "ui/wizard_window.h"

namespace qv {

void BindSettingsPage(WindowServices& ui, RunRecord& record, const TextTable& texts,
                      const std::string& userProgramsFolder) {
  if (record.config.web.empty()) {
    ui.HideControl(kHomepageLink, true);
  } else {
    ui.SetControlText(kHomepageLink, record.config.web);
  }
  if (record.startMenuFlag == 0) {
    // These four controls are only hidden; the start-menu field below still gets its text.
    for (int control : {kMenuDirLabel, kMenuDirField, kMenuDirChangeButton, kNoStartMenuCheck}) {
      ui.HideControl(control, true);
    }
  }
  ui.SetControlText(kProgDirField, record.defaultInstallDir);

  // For example, "C:\Users\A\Programs\" and the name "Quorvel" give
  // "C:\Users\A\Programs\Quorvel\"; the field shows only "Quorvel\".
  record.startMenuFolder = userProgramsFolder + AddBackslash(record.startMenuName);
  ui.SetControlText(kMenuDirField, AddBackslash(record.startMenuName));

  // Any non-zero default checks the box.
  ui.SetControlState(kDesktopIconCheck, record.desktopIconDefault != 0 ? 1 : 0);
  if (!IsExeProgram(record.config.progExe)) ui.HideControl(kDesktopIconCheck, true);
  // The label and the program size are joined by one blank.
  ui.SetControlText(kStatusText, texts.install.diskSpaceLabel + " " + record.config.prgSize);
}

}  // namespace qv
