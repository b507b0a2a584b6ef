#include "driver/startup_win.h"

#include <optional>

#include "base/message_box.h"
#include "base/path.h"
#include "driver/companion_programs.h"
#include "driver/damage_message.h"
#include "driver/install_sequences.h"
#include "driver/install_steps_win.h"
#include "driver/page_flow_win.h"
#include "package/extraction.h"
#include "platform/admin_login.h"
#include "platform/dll_loading_win.h"
#include "platform/guid_win.h"
#include "platform/setup_folder_win.h"
#include "platform/system_win.h"
#include "resource_ids.h"
#include "setup/command_line.h"
#include "setup/language_list.h"
#include "setup/setup_config.h"
#include "ui/language_chooser.h"
#include "ui/login_window_win.h"

namespace qv {

namespace {

// The copy error (Requester.RQ6_Titel, Requester.RQ6_Msg). The start-up shows
// it before any language file is read, so the texts are the table's built-in
// defaults.
void ShowCopyError(const TextTable& texts) {
  MessageBoxA(nullptr, texts.requester.copyErrorMessage.c_str(), texts.requester.copyErrorTitle.c_str(),
              kMessageErrorIcon);
}

// --- Phases that other parts of the installer fill in. Each is called in its
// place of the start-up order. A phase that ends the run returns its exit
// code; none: the start-up goes on.

// The text table with its built-in defaults; the composed ones wait for the
// program title and version.
void CreateTextTable(Installer& installer) { installer.texts = TextTable(); }
// Every entry of the package appended to the installer goes into the setup
// folder. An installer whose own package is missing or damaged (a download cut
// short) cannot install anything: it says so once and ends, instead of running
// a wizard that installs nothing and reports success.
std::optional<ExitCode> ExtractSetupFiles(Installer& installer) {
  MessageDamageReporter message(*installer.ui);
  // A setup file that cannot be created offers the administrator login once.
  WindowsLoginFallback login(*installer.ui, installer.texts, installer.session);
  const SetupFilesResult result =
      qv::ExtractSetupFiles(installer.package, installer.record.installerFile, installer.record.setupFolder,
                            ExtractionHooks{&login, &message, nullptr, nullptr});
  if (result == SetupFilesResult::kDamaged) return ExitCode::kDamagedPackage;
  return std::nullopt;
}
// setup.ini, read once: Info.Titel and Info.Version must be known before the
// language texts are loaded.
void ReadStartupConfiguration(Installer& installer) {
  installer.record.config = ReadSetupConfig(installer.record.setupIniPath);
}
// The language file named by Settings.Language: the only one, the one for the
// user's language, or the one the user picks in the chooser window.
std::string ChooseLanguageFile(Installer& installer) {
  if (!installer.ui) {
    const LanguageChoice choice = ChooseLanguageWithoutAsking(installer.record.config.language, GetUserDefaultLangID());
    return choice.decision == LanguageDecision::Chosen ? choice.fileName : std::string();
  }
  return ChooseLanguage(*installer.ui, installer.record.config.language, GetUserDefaultLangID());
}
// ChooseLanguage (Settings.Language), then LoadLanguageTexts from the setup
// folder followed by the chosen name (the folder itself when none was chosen,
// which reads as a missing file).
void ChooseLanguageAndLoadTexts(Installer& installer) {
  RunRecord& record = installer.record;
  record.languageFile = ChooseLanguageFile(installer);
  LoadLanguageTexts(installer.preferences, record.setupFolder + record.languageFile, record.config.titel,
                    record.config.version, installer.texts);
}
// The running-instance check and the before-setup program. Either may end the
// run.
std::optional<ExitCode> CheckRunningInstanceAndRunBeforeSetup(Installer& installer) {
  StartupServices services;
  services.showMessage = [](const std::string& title, const std::string& text, uint32_t flags) {
    return MessageBoxA(nullptr, text.c_str(), title.c_str(), flags);
  };
  services.removeSetupFolder = &RemoveSetupFolder;
  const StartupCheckResult result = RunStartupChecks(installer.record, installer.texts.requester, services);
  if (result != StartupCheckResult::Continue) return ExitCodeOfStartupCheck(result);
  return std::nullopt;
}
// The silent installation (/Q), with the exit code of what it achieved. Copy
// errors of the user tasks are shown as each copy reports them; the
// installation adds no message of its own, so a deployment tool learns of
// missing files from the exit code.
ExitCode SilentInstall(Installer& installer) {
  WindowsInstallSteps steps(installer, InstallDisplay::kSilent);
  return ExitCodeOfInstallation(qv::SilentInstall(installer.record, steps));
}
// The wizard and its end sequence; the orderly exit follows.
ExitCode RunWizard(Installer& installer) { return RunWizardAndEndSequence(installer); }

// --- The steps of the start-up.

// Step 1: the runtime services. The libraries that Windows would otherwise
// load by bare name for the windows are loaded by full path now, before any
// window exists.
void StartRuntime(Installer& installer, HINSTANCE instance) {
  installer.instance = instance;
  installer.libraries = PreloadSystemLibraries();
  installer.ui = std::make_unique<Win32WindowServices>(instance);
}

// Steps 4 to 7: the setup folder path, the installer's own paths and the
// environment variable that programs started later inherit.
void NoteSetupFolderAndInstaller(Installer& installer) {
  const std::string setupFolder = BuildSetupFolderPath(TempFolderLongForm(), NewGuidString());
  NoteRunPaths(installer.record, ModuleFileName(), setupFolder);
}

// Step 10. The start-up goes on whatever the outcome.
void MakeSetupFolder(Installer& installer) {
  WindowsLoginFallback login(*installer.ui, installer.texts, installer.session);
  CreateSetupFolder(installer.record.setupFolder, login, [&installer] { ShowCopyError(installer.texts); });
}

}  // namespace

void ReadCommandLine(RunRecord& record, const char* commandLine) {
  record.silent = 0;
  record.presetInstallDir.clear();
  record.presetStartMenuName.clear();
  record.runMode = 1;
  record.administratorLogin = 0;
  ParseCommandLine(commandLine == nullptr ? "" : commandLine, record);
}

void NoteRunPaths(RunRecord& record, const std::string& installerFile, const std::string& setupFolder) {
  record.setupFolder = setupFolder;
  record.installerFile = installerFile;
  // Without a setup folder there is no setup.ini to read (a bare "setup.ini"
  // would be looked for in the current folder).
  record.setupIniPath = setupFolder.empty() ? std::string() : setupFolder + "setup.ini";
  record.rebootFlag = 0;
  record.installerFolder = FolderPart(installerFile);
  SetEnvironmentText("SetupExeDir", record.installerFolder);
}

UniqueIcon LoadHeaderImage(HMODULE module) {
  return UniqueIcon(static_cast<HICON>(
      LoadImageA(module, MAKEINTRESOURCEA(QV_ICON_HEADER), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
}

ExitCode RunInstaller(HINSTANCE instance) {
  // The run-time record starts cleared; whatever the run ends with, the
  // installer's destructor releases what it holds.
  Installer installer;
  StartRuntime(installer, instance);
  ReadCommandLine(installer.record, GetCommandLineA());
  if (installer.record.showUsage) {
    MessageBoxA(nullptr, kUsageText, kUsageTitle, MB_OK | MB_ICONINFORMATION);
    return ExitCode::kCompleted;
  }
  NoteSetupFolderAndInstaller(installer);
  installer.headerImage = LoadHeaderImage(instance);
  CreateTextTable(installer);
  MakeSetupFolder(installer);
  if (const std::optional<ExitCode> end = ExtractSetupFiles(installer)) return *end;
  ReadStartupConfiguration(installer);
  ChooseLanguageAndLoadTexts(installer);
  if (const std::optional<ExitCode> end = CheckRunningInstanceAndRunBeforeSetup(installer)) return *end;
  return installer.record.silent ? SilentInstall(installer) : RunWizard(installer);
}

}  // namespace qv
