// RunUserTasks on a real system: a setup.ini whose UserTask group holds a
// task of every kind, run through the Windows task system with the real
// copy-file dialog and association question (answered by a script thread),
// then every effect and the record list checked in full.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/file_associations.h"
#include "actions/user_tasks_win.h"
#include "actions_test_support.h"
#include "platform/admin_login.h"
#include "platform/folders.h"
#include "setup/run_record.h"
#include "setup/setup_config.h"
#include "setup/text_table.h"
#include "ui/copy_file_dialog_win.h"
#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

// A login fallback that always reports an administrator and counts calls to AdministratorLogin;
// the first test expects that count to stay 0, so no task asked for an elevated login.
struct AdministratorAlready final : LoginFallback {
  int logins = 0;
  bool IsAdministrator() override { return true; }
  void AdministratorLogin() override { ++logins; }
};

// The other registry layout, through the task system's association seam.
class MachineClassTaskSystem final : public WindowsUserTaskSystem {
 public:
  using WindowsUserTaskSystem::WindowsUserTaskSystem;
  // Sends every association through the MachineClass layout. The second test then expects keys
  // under HKEY_LOCAL_MACHINE\Software\Classes, with the class named after the program rather than
  // an ext_auto_file class.
  void AssociateExtension(const std::string& extension, const std::string& description, const std::string& program,
                          const std::string& icon) override {
    qv::AssociateExtension(AssociationLayout::MachineClass, extension, description, program, icon);
  }
};

// Clicks a button of the copy-file dialog from the script thread. ClickButton only queues the
// click, so its result says nothing about the dialog's answer; the test checks the effect instead,
// conf.txt being replaced.
void Press(HWND window, int button) {
  test::ClickButton(window, button);
  PostMessageA(window, WM_NULL, 0, 0);  // lets the waiting loop see the sent click
}

// Per-user Explorer key that holds an extension's chosen application. The trailing backslash lets
// an extension be appended directly, as in kFileExts + ".qvta".
const char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

class UserTasksRun : public ::testing::Test {
 protected:
  // The special folders must be known before any link path or expected record can be built from
  // them, hence the three non-empty assertions. menu_ is not created here: the tasks create it and
  // TearDown removes it.
  void SetUp() override {
    ASSERT_TRUE(ui_.IsReady());
    setup_ = scratch_.Path() + "setup\\";
    install_ = scratch_.Path() + "Program Files\\App\\";
    menu_ = scratch_.Path() + "Menu\\App\\";
    ASSERT_TRUE(CreateFolderPath(setup_));
    ASSERT_TRUE(CreateFolderPath(install_));
    desktop_ = SpecialFolder(0);
    startup_ = SpecialFolder(7);
    system_ = SpecialFolder(-2);
    ASSERT_FALSE(desktop_.empty());
    ASSERT_FALSE(startup_.empty());
    ASSERT_FALSE(system_.empty());
    // Made so that the startup link of task 4 has a folder to land in; the result is not checked.
    CreateFolderPath(startup_);

    // Filled as the start-up fills them; RunUserTasks resolves %InstallDir%, %ProgDir% and the
    // start-menu links from these fields.
    record_.setupFolder = setup_;
    record_.setupIniPath = setup_ + "setup.ini";
    record_.installFolder = install_;
    record_.startMenuFolder = menu_;
    SetEnvironmentVariableA("QV_PROBE_FILE", nullptr);  // write_probe.exe writes probe.txt where it runs
  }

  // Undoes effects that lie outside the scratch folder (links, the system-folder copy, registry
  // keys in three roots). Results are ignored, so a test that stopped early still cleans up
  // whatever it managed to make.
  void TearDown() override {
    for (const std::string& link : {desktop_ + "QV Task Desktop.lnk", desktop_ + "QV Task Web.lnk",
                                    startup_ + "QV Task Startup.lnk"}) {
      DeleteFileA(link.c_str());
    }
    DeleteFileA((system_ + "qv_register_mark.dll").c_str());
    DeleteFileA((system_ + "qv_register_mark.dll.registered").c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QuorvelTests");
    for (const char* key : {"Applications\\qvtool.exe", ".qvta", "qvta_auto_file", ".qvtb", "qvtb_auto_file"}) {
      RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    }
    for (const char* ext : {".qvta", ".qvtb"}) RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(kFileExts) + ext).c_str());
    for (const char* key : {"Software\\Classes\\.qvtc", "Software\\Classes\\qvtool.exe"}) {
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, key);
    }
    // Folders made by the tasks, so that the scratch folder can go.
    RemoveDirectoryA((menu_ + "QV Sub\\").c_str());
    // Children go first: RemoveDirectoryA fails on a folder that is not empty, so QV Sub goes
    // before menu_, and menu_ before Menu.
    RemoveDirectoryA(menu_.c_str());
    RemoveDirectoryA((scratch_.Path() + "Menu\\").c_str());
    RemoveDirectoryA((install_ + "conf\\").c_str());
  }

  // With dll set, the source is the .dll of that name in the test program folder; otherwise it is
  // the test program itself. An existing target is overwritten. ASSERT_TRUE inside a void helper
  // ends only the helper, not the test.
  void Place(const char* program, const std::string& folder, const std::string& name, bool dll = false) {
    const std::string from = dll ? test::TestProgramFolder() + program + ".dll" : test::TestProgram(program);
    ASSERT_TRUE(CopyFileA(from.c_str(), (folder + name).c_str(), FALSE)) << from;
  }

  // Number always equals the count of entries and the keys run from Task1. For the first test's 17
  // entries, including the empty last one, that gives Number = 17 and an empty Task17.
  void WriteSetupIni(const std::vector<std::string>& tasks) {
    std::string text = "[Settings]\r\nProgExe = qvtool.exe\r\n[UserTask]\r\nNumber = " + std::to_string(tasks.size()) +
                       "\r\n";
    for (size_t i = 0; i < tasks.size(); ++i) text += "Task" + std::to_string(i + 1) + " = " + tasks[i] + "\r\n";
    ASSERT_TRUE(test::WriteAll(record_.setupIniPath, text));
    record_.config = ReadSetupConfig(record_.setupIniPath);  // as the start-up reads it
  }

  Win32WindowServices ui_{GetModuleHandleA(nullptr)};
  TextTable texts_;
  AdministratorAlready login_;
  CopyFileDialog dialog_{ui_, texts_, login_};
  test::ScratchFolder scratch_;
  RunRecord record_;
  std::string setup_, install_, menu_, desktop_, startup_, system_;
};

TEST_F(UserTasksRun, EveryKindLeavesItsEffectsAndRecords) {
  ASSERT_TRUE(test::WriteAll(setup_ + "data.cfg", "data"));
  Place("version_full", setup_, "conf.txt");
  Place("register_mark", setup_, "qv_register_mark.dll", true);
  ASSERT_TRUE(test::WriteAll(install_ + "conf.txt", "old"));
  ASSERT_TRUE(test::WriteAll(install_ + "readme.txt", "readme"));
  Place("version_full", install_, "qvtool.exe");
  Place("register_mark", install_, "register_mark.dll", true);
  Place("write_probe", install_, "write_probe.exe");
  ASSERT_TRUE(test::WriteAll(install_ + "existing.ini", "; keep\r\n[Main]\r\nOld = 1\r\n"));
  // Kinds 0 to 10 all appear, plus an empty line. The expected record list shows that kinds 7 and
  // 8, the empty line, the %System% registration and the refused association leave no record.
  WriteSetupIni({
      "0|QV Task Desktop|readme.txt|-1||--flag",
      "1|QV Sub\\Readme|readme.txt|0|qvtool.exe|",
      "2|QV Task Web|https://example.org/|-1|",
      "3|Web\\Homepage|https://example.org/|-1|",
      "4|QV Task Startup|qvtool.exe|-1||/min",
      "5|data.cfg|data.cfg|%InstallDir%conf\\",
      "5|conf.txt|conf.txt|%InstallDir%",
      "6|-2147483647|Software\\QuorvelTests\\UserTasks|Path|%InstallDir%bin",
      "7|ignored|x",
      "8|new.ini|Main|Dir|%ProgDir%",
      "8|existing.ini||Top|%LanguageID%",
      "9|%ProgDir%|register_mark.dll|1",
      "9|%ProgDir%|write_probe.exe|0",
      "9|%System%|qv_register_mark.dll|1",
      "10|qvtool.exe|qvta|QV test type|0|qvtool.exe|",
      "10|qvtool.exe|qvtb||||1",
      "",
  });
  // Kept so the end of the test can check that the preference-file tasks never rewrote setup.ini
  // itself.
  const std::string setupIniBefore = test::ReadAll(record_.setupIniPath);

  std::string dialogTitle;
  test::MessageBoxInfo question;
  // Order matters: the copy dialog comes first, because conf.txt already exists in the install
  // folder, and is answered Yes. The association question for qvtb comes next and is answered No.
  // If the dialog never shows, the script returns early and the later expectations fail.
  test::ScriptThread script([&] {
    HWND dialog = test::WaitForNumberedWindow(kCopyFileWindow, 30000);
    if (!dialog) return;
    dialogTitle = test::WindowTitle(dialog);
    Press(dialog, kReplaceYesButton);
    if (test::WaitForMessageBox(&question, "", 30000)) test::PressDialogButton(question.hwnd, IDNO);
  });
  // Blocks on the main thread inside each dialog until the script answers. Join comes after it, so
  // dialogTitle and question are fully written before they are read.
  RunUserTasks(record_, texts_, ui_, login_, dialog_);
  script.Join();

  // The record list, in full.
  const std::vector<std::string> expected = {
      "0|" + desktop_ + "QV Task Desktop.lnk",
      "1|" + menu_ + "QV Sub\\Readme.lnk",
      "2|" + desktop_ + "QV Task Web.lnk",
      "3|" + menu_ + "Web\\Homepage.lnk",
      "4|" + startup_ + "QV Task Startup.lnk",
      "5|" + install_ + "conf\\data.cfg",
      "5|" + install_ + "conf.txt",
      "6|2147483649|Software\\QuorvelTests\\UserTasks|Path",
      "9|" + system_ + "|" + install_ + "register_mark.dll",
      "9|" + system_ + "|" + install_ + "write_probe.exe",
      "10|qvta|qvtool.exe",
  };
  // Compared in full, order included. The kind 6 record holds the root as unsigned: 4294967296 -
  // 2147483647 = 2147483649, that is 0x80000001.
  EXPECT_EQ(record_.uninstallRecords, expected);

  // Links.
  const test::LinkInfo desktop = test::ReadLink(desktop_ + "QV Task Desktop.lnk");
  // Stops the test here if the link cannot be read, instead of comparing the fields of a failed
  // load.
  ASSERT_TRUE(desktop.loaded);
  EXPECT_EQ(desktop.target, install_ + "readme.txt");
  EXPECT_EQ(desktop.arguments, "--flag");
  EXPECT_EQ(desktop.workingFolder, install_);
  // Task 0 leaves its icon field empty, so the link takes its target as icon file, with index 0.
  EXPECT_EQ(desktop.iconFile, install_ + "readme.txt");
  EXPECT_EQ(desktop.iconIndex, 0);
  const test::LinkInfo menu = test::ReadLink(menu_ + "QV Sub\\Readme.lnk");
  ASSERT_TRUE(menu.loaded);
  EXPECT_EQ(menu.target, install_ + "readme.txt");
  EXPECT_EQ(menu.iconFile, install_ + "qvtool.exe");
  EXPECT_EQ(menu.iconIndex, 0);
  const test::LinkInfo web = test::ReadLink(desktop_ + "QV Task Web.lnk");
  ASSERT_TRUE(web.loaded);
  // Compared against a fixed path, not one built from system_.
  EXPECT_EQ(web.iconFile, "C:\\WINDOWS\\system32\\url.dll");
  EXPECT_EQ(web.workingFolder, "");
  EXPECT_FALSE(test::Exists(menu_ + "Web\\Homepage.lnk"));  // kind 3 makes no folder, but keeps its record
  const test::LinkInfo startup = test::ReadLink(startup_ + "QV Task Startup.lnk");
  ASSERT_TRUE(startup.loaded);
  EXPECT_EQ(startup.target, install_ + "qvtool.exe");
  EXPECT_EQ(startup.arguments, "/min");
  EXPECT_EQ(startup.iconFile, install_ + "qvtool.exe");

  // Copies: a new file, and an existing one replaced after Yes.
  EXPECT_EQ(test::ReadAll(install_ + "conf\\data.cfg"), "data");
  // The title starts with a blank and has two blanks before the quoted file name.
  EXPECT_EQ(dialogTitle, " Copy File  'conf.txt'");
  EXPECT_TRUE(test::ReadAll(install_ + "conf.txt") == test::ReadAll(setup_ + "conf.txt"));

  // Registry value, the root written as -2147483647 being HKEY_CURRENT_USER.
  EXPECT_EQ(test::RegistryText(HKEY_CURRENT_USER, "Software\\QuorvelTests\\UserTasks", "Path"), install_ + "bin");

  // Preference files: a new one, and an existing one with an ungrouped key.
  EXPECT_EQ(test::ReadAll(install_ + "new.ini"), "[Main]\r\nDir = " + install_ + "\r\n");
  // %LanguageID% resolves to the low nine bits of the user's default language identifier, for
  // example 0x0409 & 0x1FF = 9. The ungrouped key goes after the leading comment and before the
  // first group.
  EXPECT_EQ(test::ReadAll(install_ + "existing.ini"),
            "; keep\r\nTop = " + std::to_string(GetUserDefaultLangID() & 0x1FF) + "\r\n[Main]\r\nOld = 1\r\n");
  EXPECT_TRUE(test::ReadAll(record_.setupIniPath) == setupIniBefore);

  // Components: registered through regsvr32 with the path quoted (it holds
  // blanks), and a program run in its folder.
  const std::string mark = test::ReadAll(install_ + "register_mark.dll.registered");
  EXPECT_NE(mark.find("/S \"" + install_ + "register_mark.dll\""), std::string::npos) << mark;
  EXPECT_TRUE(test::Exists(install_ + "probe.txt"));
  // The %System% task copies the dll from the setup folder into the system folder and registers it
  // there, yet it adds no record.
  EXPECT_TRUE(test::Exists(system_ + "qv_register_mark.dll"));
  EXPECT_TRUE(test::Exists(system_ + "qv_register_mark.dll.registered"));

  // The association in the layout this system selects (Wine reports a build
  // number whose low byte is not zero).
  ASSERT_TRUE(VersionTest());
  EXPECT_EQ(test::RegistryText(HKEY_CLASSES_ROOT, "Applications\\qvtool.exe\\shell\\open\\command", ""),
            "\"" + install_ + "qvtool.exe\" \"%1\"");
  EXPECT_EQ(test::RegistryText(HKEY_CLASSES_ROOT, ".qvta", ""), "qvta_auto_file");
  EXPECT_EQ(test::RegistryText(HKEY_CLASSES_ROOT, "qvta_auto_file", ""), "QV test type");
  EXPECT_EQ(test::RegistryText(HKEY_CLASSES_ROOT, "qvta_auto_file\\DefaultIcon", ""), install_ + "qvtool.exe,0");
  // The type's own class opens the document too, where the per-user choice
  // is not consulted.
  EXPECT_EQ(test::RegistryText(HKEY_CLASSES_ROOT, "qvta_auto_file\\shell\\open\\command", ""),
            "\"" + install_ + "qvtool.exe\" \"%1\"");
  // The per-user choice names only the program file, not its path.
  EXPECT_EQ(test::RegistryText(HKEY_CURRENT_USER, std::string(kFileExts) + ".qvta", "Application"), "qvtool.exe");

  // The question answered No: no keys and no record.
  EXPECT_EQ(question.title, "Associate File Extension");
  EXPECT_EQ(question.text, "Associate File Extension '*.qvtb' with the program?  ");
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_CLASSES_ROOT, ".qvtb"));
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_CLASSES_ROOT, "qvtb_auto_file"));
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_CURRENT_USER, std::string(kFileExts) + ".qvtb"));

  // Stays 0 because login_ already reports an administrator.
  EXPECT_EQ(login_.logins, 0);
}

// Uses the lower-level RunUserTasks overload, which takes the task lines, the settings and a task
// system, and writes its records into a local vector rather than into record_.
TEST_F(UserTasksRun, TheOtherAssociationLayoutThroughTheSeam) {
  Place("version_full", install_, "qvtool.exe");
  WriteSetupIni({"10|qvtool.exe|qvtc|QV other layout|0|qvtool.exe|"});
  MachineClassTaskSystem system(ui_, login_, dialog_);
  std::vector<std::string> records;
  RunUserTasks(record_.config.userTaskLines, UserTaskSettingsOf(record_, texts_), system, records);
  EXPECT_EQ(records, std::vector<std::string>{"10|qvtc|qvtool.exe"});
  EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.qvtc", ""), "qvtool.exe");
  EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, "Software\\Classes\\qvtool.exe", ""), "QV other layout");
  EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, "Software\\Classes\\qvtool.exe\\DefaultIcon", ""),
            install_ + "qvtool.exe,0");
  EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, "Software\\Classes\\qvtool.exe\\shell\\open\\command", ""),
            "\"" + install_ + "qvtool.exe\" \"%1\"");
  // This layout makes no ext_auto_file class.
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_CLASSES_ROOT, "qvtc_auto_file"));
}

TEST_F(UserTasksRun, RegistryRootsBeyondTheThreeCommonOnes) {
  WindowsUserTaskSystem system(ui_, login_, dialog_);
  // 0x80000001 is accepted as HKEY_CURRENT_USER, while 12345 is refused before any key is opened,
  // so value B is never written.
  EXPECT_EQ(system.WriteRegistryString(0x80000001u, "Software\\QuorvelTests\\Roots", "A", "1"), kRegistryWritten);
  EXPECT_EQ(system.WriteRegistryString(12345u, "Software\\QuorvelTests\\Roots", "B", "2"),
            kRegistryKeyFailed);  // not a root
  EXPECT_EQ(test::RegistryText(HKEY_CURRENT_USER, "Software\\QuorvelTests\\Roots", "A"), "1");
  EXPECT_EQ(test::RegistryText(HKEY_CURRENT_USER, "Software\\QuorvelTests\\Roots", "B"), "<missing>");
}

}  // namespace
}  // namespace qv
