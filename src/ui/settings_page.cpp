#include "ui/settings_page.h"

#include <cctype>

#include "base/path.h"
#include "platform/folders.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "ui/window_services.h"
#include "ui/wizard_window.h"

namespace qv {

std::string FileExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

bool IsExeProgram(const std::string& fileName) {
  std::string extension = FileExtension(fileName);
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return extension == "exe";
}

void BindSettingsPage(WindowServices& ui, RunRecord& record, const TextTable& texts,
                      const std::string& userProgramsFolder) {
  if (record.homepageText.empty()) {
    ui.HideControl(kHomepageLink, true);
  } else {
    ui.SetControlText(kHomepageLink, record.homepageText);
  }
  if (record.startMenuFlag == 0) {
    for (int control : {kMenuDirLabel, kMenuDirField, kMenuDirChangeButton, kNoStartMenuCheck}) {
      ui.HideControl(control, true);
    }
  }
  // Nobody is there to use a program started right before a restart.
  if (record.rebootFlag != 0) record.startProgram = 0;

  ui.SetControlText(kProgDirField, record.defaultInstallDir);

  if (record.startMenuName.empty()) record.startMenuName = NameBeforeFirstDot(record.config.progExe);
  record.startMenuFolder = userProgramsFolder + AddBackslash(record.startMenuName);
  ui.SetControlText(kMenuDirField, AddBackslash(record.startMenuName));

  ui.SetControlState(kDesktopIconCheck, record.desktopIconDefault != 0 ? 1 : 0);
  if (!IsExeProgram(record.config.progExe)) {
    ui.HideControl(kDesktopIconCheck, true);
    record.startProgram = 0;
  }
  ui.SetControlText(kStatusText, texts.install.diskSpaceLabel + " " + record.config.prgSize);
}

}  // namespace qv
