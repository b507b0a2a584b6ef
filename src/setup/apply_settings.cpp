#include "setup/apply_settings.h"

#include <algorithm>
#include <cctype>

#include "base/decimal_text.h"
#include "platform/folders.h"
#include "setup/run_record.h"

namespace qv {

const char kPreviousInstallDirValue[] = "InstallDir";
const char kPreviousStartMenuValue[] = "StartMenu";
const char kPreviousDesktopIconValue[] = "DesktopIcon";
const char kPreviousVersionValue[] = "DisplayVersion";

std::string PreviousInstallationKey(const std::string& guid) { return "SOFTWARE\\Quorvel\\" + guid; }

std::string ProgramFolderName(const std::string& defaultDir) {
  std::string name = defaultDir;
  // "%ProgramFiles%\MyApp": the macro is not part of the name.
  if (std::count(name.begin(), name.end(), '%') == 2) name = name.substr(name.rfind('%') + 1);
  if (name.find('\\') == std::string::npos) return name;
  if (name.back() == '\\') name.pop_back();
  const size_t last = name.rfind('\\');
  return last == std::string::npos ? name : name.substr(last + 1);
}

std::string NameBeforeFirstDot(const std::string& text) { return text.substr(0, text.find('.')); }

std::string FileExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

bool IsExeProgram(const std::string& fileName) {
  std::string extension = FileExtension(fileName);
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return extension == "exe";
}

namespace {

// The first non-empty of the candidates, in order of precedence.
const std::string& FirstGiven(const std::string& first, const std::string& second, const std::string& third) {
  if (!first.empty()) return first;
  if (!second.empty()) return second;
  return third;
}

}  // namespace

void ApplySettings(RunRecord& record, const SystemFolders& system) {
  const std::string key = PreviousInstallationKey(record.config.guid);
  record.previousInstallDir = system.RegistryString(RegistryRoot::CurrentUser, key, kPreviousInstallDirValue);
  record.previousStartMenu = system.RegistryString(RegistryRoot::CurrentUser, key, kPreviousStartMenuValue);
  record.previousDesktopIcon = system.RegistryString(RegistryRoot::CurrentUser, key, kPreviousDesktopIconValue);

  const SetupConfig& c = record.config;

  // Without Settings.DefaultDir the previous installation folder stands in for
  // it, also for the program folder name.
  const std::string defaultDir = c.defaultDir.value_or(record.previousInstallDir);
  record.programFolderName = ProgramFolderName(defaultDir);
  record.defaultInstallDir =
      ExpandFolderMacros(FirstGiven(record.presetInstallDir, record.previousInstallDir, defaultDir), true, system);

  record.startMenuName = FirstGiven(record.presetStartMenuName, record.previousStartMenu, c.startMenuDefaultDir);
  if (record.startMenuName.empty()) record.startMenuName = NameBeforeFirstDot(c.progExe);
  record.programLinkName = c.progLink.value_or(c.titel);

  // A previous installation's choice of desktop icon overrides the package's.
  record.desktopIconDefault =
      record.previousDesktopIcon.empty() ? c.desktop : ParseDecimalPrefix(record.previousDesktopIcon);
  // Nobody is there to use a program started right before a restart, and
  // only a program can be started.
  record.startProgram = c.reboot != 0 || !IsExeProgram(c.progExe) ? 0 : c.startProg;
  record.rebootFlag = c.reboot;
  record.startMenuFlag = c.startMenu;
}

bool RollbackApplies(int32_t setting, bool earlierInstallation) {
  if (setting == 0) return false;
  if (setting == 2) return true;
  return earlierInstallation;
}

}  // namespace qv
