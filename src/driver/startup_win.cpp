#include "driver/startup_win.h"

#include <optional>

#include "base/message_box.h"
#include "base/path.h"
#include "driver/companion_programs.h"
#include "driver/damage_message.h"
#include "driver/earlier_installation_win.h"
#include "driver/install_sequences.h"
#include "driver/install_steps_win.h"
#include "driver/page_flow_win.h"
#include "driver/unattended_answers_win.h"
#include "package/extraction.h"
#include "platform/admin_login.h"
#include "platform/dll_loading_win.h"
#include "platform/guid_win.h"
#include "platform/run_log.h"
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
void ShowCopyError(Installer& installer) {
  const TextTable& texts = installer.texts;
  (void)installer.ui->ShowMessage(texts.requester.copyErrorTitle, texts.requester.copyErrorMessage, kMessageErrorIcon);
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
  // A setup file that cannot be created offers the administrator login once
  // (never in an unattended run).
  WindowsLoginFallback windowsLogin(*installer.ui, installer.texts, installer.session);
  DeclinedLoginFallback declinedLogin;
  LoginFallback& login = installer.record.unattended != 0 ? static_cast<LoginFallback&>(declinedLogin)
                                                          : static_cast<LoginFallback&>(windowsLogin);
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
  // An unattended run takes the language that fits the user's without
  // asking, else the first of the list.
  if (!installer.ui || installer.record.unattended != 0) {
    const LanguageChoice choice = ChooseLanguageWithoutAsking(installer.record.config.language, GetUserDefaultLangID());
    if (choice.decision == LanguageDecision::Chosen) return choice.fileName;
    if (installer.record.unattended == 0) return std::string();
    const std::vector<LanguageEntry> entries = ParseLanguageList(installer.record.config.language);
    return entries.empty() ? std::string() : entries.front().fileName;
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
  const RunRecord& record = installer.record;
  services.showMessage = [&record](const std::string& title, const std::string& text, uint32_t flags) {
    if (record.unattended != 0) {
      // The running-instance warning is the one OK/Cancel box here: Cancel,
      // unless /IGNORERUNNING says to go on over the running program.
      const bool goOn = record.ignoreRunning != 0 && (flags & 0xF) == kMessageOkCancel;
      const int answer = goOn ? kAnswerOk : UnattendedAnswer(flags);
      LogStep("question \"" + title + "\": \"" + text +
              "\"; unattended answer: " + (answer == kAnswerOk ? "OK" : "Cancel") + (goOn ? " (/IGNORERUNNING)" : ""));
      return answer;
    }
    const int answer = MessageBoxA(nullptr, text.c_str(), title.c_str(), flags);
    LogStep("message \"" + title + "\": \"" + text + "\"; answer " + std::to_string(answer));
    return answer;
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
  LogStep(installer.record.unattended != 0 ? "unattended installation" : "silent installation (/Q)");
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
  LogStep("setup folder " + installer.record.setupFolder);
  WindowsLoginFallback windowsLogin(*installer.ui, installer.texts, installer.session);
  DeclinedLoginFallback declinedLogin;
  LoginFallback& login = installer.record.unattended != 0 ? static_cast<LoginFallback&>(declinedLogin)
                                                          : static_cast<LoginFallback&>(windowsLogin);
  CreateSetupFolder(installer.record.setupFolder, login, [&installer] { ShowCopyError(installer); });
}

// The log that the command line asks for (/LOG=path), or that an unattended
// run keeps without being asked: the installer's name with ".log" in the
// temporary folder.
void OpenLog(const RunRecord& record) {
  if (record.logRequested == 0 && record.unattended == 0) return;
  std::string path = record.logPath;
  if (path.empty()) {
    std::string name = FileNamePart(ModuleFileName());
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    path = TempFolderLongForm() + (name.empty() ? std::string("Install") : name) + ".log";
  }
  (void)OpenRunLog(path, LogOpen::kReplace);
}

// The run after the command line; every way out returns its exit code.
ExitCode RunAfterCommandLine(Installer& installer, HINSTANCE instance) {
  if (installer.record.showUsage) {
    if (installer.record.unattended != 0) {
      LogStep("usage (/?) asked for: no box in an unattended run");
    } else {
      MessageBoxA(nullptr, kUsageText, kUsageTitle, MB_OK | MB_ICONINFORMATION);
    }
    return ExitCode::kCompleted;
  }
  NoteSetupFolderAndInstaller(installer);
  installer.headerImage = LoadHeaderImage(instance);
  CreateTextTable(installer);
  MakeSetupFolder(installer);
  if (const std::optional<ExitCode> end = ExtractSetupFiles(installer)) return *end;
  ReadStartupConfiguration(installer);
  ChooseLanguageAndLoadTexts(installer);
  LogStep("program " + installer.record.config.titel + " " + installer.record.config.version + ", language file " +
          (installer.record.languageFile.empty() ? std::string("(none)") : installer.record.languageFile));
  // Before anything asks or runs: a refused downgrade ends the run here.
  if (const std::optional<ExitCode> end = DecideOverEarlierInstallation(installer)) return *end;
  if (const std::optional<ExitCode> end = CheckRunningInstanceAndRunBeforeSetup(installer)) return *end;
  return installer.record.silent ? SilentInstall(installer) : RunWizard(installer);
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
  // Closed after the last line, whichever way the run ends.
  RunLogScope logScope;
  StartRuntime(installer, instance);
  const char* commandLine = GetCommandLineA();
  ReadCommandLine(installer.record, commandLine);
  // No window of any kind in an unattended run, whatever asks for one.
  if (installer.record.unattended != 0) installer.ui->SetWindowless(true);
  OpenLog(installer.record);
  LogStep(std::string("command line: ") + (commandLine == nullptr ? "" : commandLine));
  if (!installer.record.ignoredArguments.empty()) LogStep("ignored arguments: " + installer.record.ignoredArguments);
  if (installer.record.unattended != 0) LogStep("unattended: every question takes its unattended answer");
  const ExitCode code = RunAfterCommandLine(installer, instance);
  LogStep("exit code " + std::to_string(ExitCodeValue(code)) + ": " + ExitCodeMeaning(code));
  return code;
}

}  // namespace qv
