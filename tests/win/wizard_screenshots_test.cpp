// Pictures of the wizard's five pages (and the finished install page) and of
// windows 2 to 5, as a user sees them, for the documentation. The test drives
// the real windows with the demo package's setup files and English texts and
// saves PNG files in the build folder's "screenshots" folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "build_paths.h"
#include "driver/install_sequences.h"
#include "driver/install_steps.h"
#include "driver/page_flow.h"
#include "platform/admin_login_win.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"
#include "setup/text_table.h"
#include "ui/copy_file_dialog_win.h"
#include "ui/language_chooser.h"
#include "ui/login_window_win.h"
#include "ui/start_menu_browser.h"
#include "ui/start_menu_browser_win.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window.h"
#include "ui/wizard_window_win.h"
#include "window_driver.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using namespace qv::test;

// Builds the Windows path of the demo setup files from QV_SOURCE_DIR. It is empty when the
// variable is unset, which makes SetUp skip the test.
std::string SetupFolder() {
  const char* source = std::getenv("QV_SOURCE_DIR");
  return source == nullptr ? std::string() : WindowsPathOfHostPath(source) + "\\examples\\setup\\";
}
// Creates the folder on each call; a failure because it already exists is ignored.
std::string ShotFolder() {
  const std::string folder = BuildFolder().empty() ? std::string() : BuildFolder() + "screenshots\\";
  if (!folder.empty()) CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Saves `window` once it has painted; remembers what it saved.
class Camera {
 public:
  // Waits 400 ms for painting, then counts a shot as saved only if the window is not null, the
  // save succeeds, and the file is over 1000 bytes. saved() therefore lists names in shooting
  // order.
  bool Shoot(HWND window, const std::string& name) {
    Sleep(400);
    const std::string path = ShotFolder() + name + ".png";
    const bool saved = window != nullptr && SaveWindowImage(window, path) && FileSizeOf(path) > 1000;
    if (saved) saved_.push_back(name);
    return saved;
  }
  const std::vector<std::string>& saved() const { return saved_; }

 private:
  std::vector<std::string> saved_;
};

// Every install step does nothing; the program-file step takes 300 ms so the install is not
// instant, and Outcome reports success.
class NothingInstalled : public InstallSteps {
 public:
  void SetInstallDirVariable(const std::string&) override {}
  std::string InstallFolderProblem(const std::string&) override { return std::string(); }
  void ExtractProgramFiles() override { Sleep(300); }
  void CopyUpdaterLanguage() override {}
  std::string CreateDesktopLink() override { return std::string(); }
  void CreateStartMenuEntries() override {}
  void WriteRegistryString(RegistryRoot, const std::string&, const std::string&, const std::string&) override {}
  void RunUserTasks() override {}
  void RegisterUninstall(const std::string&, const UninstallEntry&) override {}
  void WriteUninstallData() override {}
  void CarryForwardEarlierInstallation() override {}
  void RemoveDroppedFiles() override {}
  void RunSetupScript(const std::string&) override {}
  bool FileExists(const std::string&) override { return false; }
  InstallOutcome Outcome() override { return InstallOutcome(); }  // as if everything was written
  void ApplySettings() override {}
  std::string ProgramsFolder() override { return std::string(); }
  void EndImpersonation() override {}
  void RunAfterSetupProgram(const std::string&, const std::string&, const std::string&) override {}
  void RemoveSetupFolder(const std::string&) override {}
  void PromptReboot() override {}
  void StartProgram(const std::string&, const std::string&) override {}
};

// The wizard's host with the demo's choices and nothing done to the machine.
class DemoHost : public WizardHost {
 public:
  // Unlike a quiet host, it installs the real colour callback, reads real files, and runs
  // RunInstallCommand with NothingInstalled, so the install page can reach its finished state.
  DemoHost(Win32WindowServices& ui, RunRecord& record, const TextTable& texts, WizardColourRegistry& colours,
           const std::string& programs)
      : ui_(ui), record_(record), texts_(texts), colours_(colours), programs_(programs) {}
  // The callback keeps a pointer to colours_, which is why the test removes it again before
  // colours leaves scope.
  void InstallWindowCallback() override { ui_.SetWindowCallback(&WizardCallback, &colours_); }
  bool FileExists(const std::string& path) override { return qv::FileExists(path); }
  void LoadDocument(int pane, const std::string& path) override { qv::LoadDocument(ui_, pane, path); }
  void ApplySettings() override {
    record_.defaultInstallDir = "C:\\Program Files\\Quorvel Demo";
    record_.programFolderName = "Quorvel Demo";
    record_.startMenuName = "Quorvel Demo";
    record_.startMenuFlag = 1;
    record_.config.web = "https://example.org/quorvel-demo";
    record_.desktopIconDefault = 1;
    record_.startProgram = 1;
  }
  std::string UserProgramsFolder() override { return programs_; }
  void DrawSeparatorLine() override { qv::DrawSeparatorLine(ui_); }
  void StartWhileSetupProgram() override {}
  void StopWhileSetupProgram() override {}
  void StopWhileSetupProgramAtClose() override {}
  void RemoveSetupFolder() override {}
  void OpenHomepage(const std::string&) override {}
  // The same Programs folder serves as both the user root and the all-users root.
  std::string BrowseStartMenuFolder() override {
    WindowsStartMenuFolders folders(programs_, programs_);
    return qv::BrowseStartMenuFolder(ui_, texts_, folders);
  }
  void Install(const std::string& base) override {
    NothingInstalled steps;
    RunInstallCommand(ui_, record_, texts_, steps, base);
  }

 private:
  Win32WindowServices& ui_;
  RunRecord& record_;
  const TextTable& texts_;
  WizardColourRegistry& colours_;
  std::string programs_;
};

class WizardScreenshots : public ::testing::Test {
 protected:
  // Skips the test when either folder is unknown. Otherwise it reads setup.ini, overrides the
  // title, version, program and size, and loads the English texts from the setup folder.
  void SetUp() override {
    if (SetupFolder().empty() || ShotFolder().empty()) GTEST_SKIP() << "QV_SOURCE_DIR or QV_BUILD_DIR is not set";
    record.setupFolder = SetupFolder();
    record.setupIniPath = record.setupFolder + "setup.ini";
    record.config = ReadSetupConfig(record.setupIniPath);  // as the start-up reads it
    record.config.titel = "Quorvel Demo";
    record.config.version = "1.0";
    record.config.progExe = "QuorvelDemo.exe";
    record.config.prgSize = "1 KB";
    PreferenceFile ini;
    LoadLanguageTexts(ini, record.setupFolder + "english.lng", "Quorvel Demo", "1.0", texts);
  }

  Win32WindowServices ui{GetModuleHandleA(nullptr), 96};
  RunRecord record;
  TextTable texts;
  WizardScratch scratch;
  Camera camera;
};

TEST_F(WizardScreenshots, TheFivePagesTheFinishedPageAndTheStartMenuBrowser) {
  // The tree shown in the browser shot; "Quorvel Demo" matches the startMenuName set by DemoHost.
  const std::string programs = scratch.MakeFolder("Programs");
  for (const char* f : {"Programs\\Accessories", "Programs\\Games", "Programs\\Games\\Chess", "Programs\\Quorvel Demo"}) {
    scratch.MakeFolder(f);
  }
  // The header image uses a copy of the standard application icon.
  ASSERT_TRUE(ui.SetImageFromIcon(kHeaderImage, UniqueIcon(CopyIcon(LoadIcon(nullptr, IDI_APPLICATION)))));
  WizardColourRegistry colours(ui);
  ASSERT_EQ(BuildWizardWindow(ui, texts, "Quorvel Demo 1.0", colours), 1);
  DemoHost host(ui, record, texts, colours, programs);
  WizardFlow flow;
  PrepareWizard(ui, record, texts, host, flow);

  bool finished = false;
  ScriptThread user([&] {
    HWND w = WaitForNumberedWindow(kWizardWindow);
    if (w == nullptr) return;
    camera.Shoot(w, "wizard-1-welcome");
    ClickButton(w, kNextButton);
    Sleep(200);
    ClickButton(w, kAcceptYesOption);
    camera.Shoot(w, "wizard-2-licence");
    ClickButton(w, kNextButton);
    camera.Shoot(w, "wizard-3-settings");
    // Opens window 2; it is closed by a request, so the start-menu field keeps its value.
    ClickButton(w, kMenuDirChangeButton);
    if (HWND browser = WaitForNumberedWindow(kStartMenuBrowserWindow)) {
      SelectItem(browser, kStartMenuTree, 1);
      camera.Shoot(browser, "window-2-start-menu-browser");
      RequestClose(browser);
      WaitForWindowGone(browser);
    }
    ClickButton(w, kNextButton);
    camera.Shoot(w, "wizard-4-information");
    ClickButton(w, kNextButton);
    camera.Shoot(w, "wizard-5-install");
    ClickButton(w, kInstallButton);
    // Polls up to about five seconds for the Finish button, which appears once the install has
    // run.
    for (int i = 0; i < 250 && !IsControlShown(w, kFinishButton); ++i) Sleep(20);
    finished = IsControlShown(w, kFinishButton);
    // The shot is taken even if Finish never appeared; Cancel then ends the loop and the checks
    // below fail.
    camera.Shoot(w, "wizard-5-finished");
    if (finished) {
      ClickButton(w, kFinishButton);
    } else {
      ClickButton(w, kCancelButton);
    }
  });
  RunWizardLoop(ui, record, texts, host, flow);
  user.Join();
  // The callback is cleared after the loop, while colours still exists.
  ui.SetWindowCallback(nullptr, nullptr);
  EXPECT_TRUE(finished);
  // The list must match in order, so one missing or failed shot fails the test.
  EXPECT_EQ(camera.saved(), (std::vector<std::string>{"wizard-1-welcome", "wizard-2-licence", "wizard-3-settings",
                                                      "window-2-start-menu-browser", "wizard-4-information",
                                                      "wizard-5-install", "wizard-5-finished"}));
}

TEST_F(WizardScreenshots, TheLanguageChooser) {
  ScriptThread user([&] {
    if (HWND w = WaitForNumberedWindow(kLanguageChooserWindow)) {
      camera.Shoot(w, "window-3-language-chooser");
      ClickButton(w, kLanguageOkButton);
    }
  });
  // The list holds '|'-separated entries; closed with OK, the chooser is expected to return the
  // first entry's file name without its '#' suffix.
  EXPECT_EQ(ChooseLanguage(ui, "english.lng#9|deutsch.lng#7|", 0x040C), "english.lng");
  user.Join();
  EXPECT_EQ(camera.saved(), std::vector<std::string>{"window-3-language-chooser"});
}

// Reports that the user is already an administrator, and ignores any request to log in.
class NoLogin : public LoginFallback {
 public:
  bool IsAdministrator() override { return true; }
  void AdministratorLogin() override {}
};

TEST_F(WizardScreenshots, TheCopyFileDialog) {
  // Compares a program from the test programs folder against a scratch file; answering No makes
  // AskReplaceFile return false.
  const std::string programs = TestProgramsFolder();
  const std::string target = scratch.Write("version_no_description.exe", "an older file");
  NoLogin login;
  CopyFileDialog dialog(ui, texts, login);
  ScriptThread user([&] {
    if (HWND w = WaitForNumberedWindow(kCopyFileWindow)) {
      camera.Shoot(w, "window-4-copy-file");
      ClickButton(w, kReplaceNoButton);
    }
  });
  EXPECT_FALSE(dialog.AskReplaceFile(programs + "version_full.exe", target));
  user.Join();
  EXPECT_EQ(camera.saved(), std::vector<std::string>{"window-4-copy-file"});
}

// Every logon attempt yields an empty handle, so no real logon takes place.
UniqueKernelHandle NoLogon(const std::string&, const std::string&, SecretText&) { return UniqueKernelHandle(); }

TEST_F(WizardScreenshots, TheAdministratorLogin) {
  uint8_t mark = 0;
  // mark is passed by reference; a dialog closed without logging in must leave it at 0.
  AdministratorSession session(mark, &NoLogon);
  ScriptThread user([&] {
    if (HWND w = WaitForNumberedWindow(kLoginWindow)) {
      TypeText(w, kLoginUserField, "Administrator");
      camera.Shoot(w, "window-5-administrator-login");
      // Only the user name is typed, and the window is closed without confirming.
      RequestClose(w);
    }
  });
  AdministratorLogin(ui, texts, session);
  user.Join();
  EXPECT_EQ(camera.saved(), std::vector<std::string>{"window-5-administrator-login"});
  EXPECT_EQ(mark, 0);
}

}  // namespace
}  // namespace qv
