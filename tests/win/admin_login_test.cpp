// The administrator check, the logon and the login window on a real system.
// Wine's logon accepts any credentials with a token that cannot be
// impersonated, so the window's success path runs with a logon function of
// the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/admin_login_win.h"
#include "process_test_support.h"
#include "setup/text_table.h"
#include "ui/login_window_win.h"
#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

// What the test's logon function saw, and what it answers.
struct LogonScript {
  int calls = 0;
  std::string user, domain, password;
  bool succeed = false;
};
LogonScript g_logon;

UniqueKernelHandle ScriptedLogon(const std::string& user, const std::string& domain, SecretText& password) {
  ++g_logon.calls;
  g_logon.user = user;
  g_logon.domain = domain;
  g_logon.password = password.CStr();
  UniqueKernelHandle token;
  if (g_logon.succeed) OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, token.Put());
  return token;
}

// A click arrives as a sent message, which the window loop's GetMessage
// handles without returning; the posted WM_NULL lets the loop see its event.
void Press(HWND window, int button) {
  test::ClickButton(window, button);
  PostMessageA(window, WM_NULL, 0, 0);
}

bool HasStyle(HWND window, int control, LONG style) {
  return (GetWindowLongA(test::FindControl(window, control), GWL_STYLE) & style) != 0;
}

TEST(AdministratorCheck, WinesUserOpensTheServiceManager) {
  // The default Wine user can open the service control manager with the
  // administrator probe's rights.
  EXPECT_TRUE(IsAdministrator());
}

TEST(ImpersonateUser, UnknownCredentialsGiveNoTokenAndWipeThePassword) {
  SecretText password(6);
  lstrcpynA(password.Buffer(), "secret", static_cast<int>(password.Capacity()));
  UniqueKernelHandle token = ImpersonateUser("no such user", "", password);
  EXPECT_FALSE(token);
  EXPECT_TRUE(password.Empty());
  EXPECT_EQ(password.Capacity(), 0u);
  RevertToSelf();
}

TEST(SecretText, WipeReleasesTheBuffer) {
  SecretText text(4);
  ASSERT_EQ(text.Capacity(), 5u);
  EXPECT_TRUE(text.Empty());
  lstrcpynA(text.Buffer(), "abcd", 5);
  EXPECT_STREQ(text.CStr(), "abcd");
  SecretText moved(std::move(text));
  EXPECT_STREQ(moved.CStr(), "abcd");
  EXPECT_EQ(text.Capacity(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  moved.Wipe();
  EXPECT_STREQ(moved.CStr(), "");
}

class LoginWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ui_.IsReady());
    g_logon = LogonScript();
  }
  Win32WindowServices ui_{GetModuleHandleA(nullptr)};
  TextTable texts_;
  uint8_t mark_ = 0;
  AdministratorSession session_{mark_, &ScriptedLogon};
};

TEST_F(LoginWindowTest, FailedLoginShowsTheMessageEmptiesTheFieldsAndClosingGivesUp) {
  std::string title, labels[3];
  bool userMasked = true, passwordMasked = false, fieldsEmptied = false;
  test::MessageBoxInfo box;
  test::ScriptThread script([&] {
    HWND login = test::WaitForNumberedWindow(kLoginWindow);
    if (!login) return;
    title = test::WindowTitle(login);
    labels[0] = test::ControlText(login, kLoginUserLabel);
    labels[1] = test::ControlText(login, kLoginPasswordLabel);
    labels[2] = test::ControlText(login, kLoginButton);
    userMasked = HasStyle(login, kLoginUserField, ES_PASSWORD);
    passwordMasked = HasStyle(login, kLoginPasswordField, ES_PASSWORD);
    test::TypeText(login, kLoginUserField, "alice");
    test::TypeText(login, kLoginPasswordField, "s3cret");
    Press(login, kLoginButton);
    if (test::WaitForMessageBox(&box)) test::PressDialogButton(box.hwnd, IDOK);
    fieldsEmptied = test::WaitFor([&] {
      return test::ControlText(login, kLoginUserField).empty() && test::ControlText(login, kLoginPasswordField).empty();
    });
    // Empty credentials still reach the logon.
    Press(login, kLoginButton);
    test::MessageBoxInfo second;
    if (test::WaitForMessageBox(&second)) test::PressDialogButton(second.hwnd, IDOK);
    test::WaitForWindowGone(second.hwnd);
    test::RequestClose(login);
  });
  AdministratorLogin(ui_, texts_, session_);
  script.Join();
  EXPECT_EQ(title, " Login as administrator");
  EXPECT_EQ(labels[0], "Username:");
  EXPECT_EQ(labels[1], "Password:");
  EXPECT_EQ(labels[2], "Login");
  EXPECT_FALSE(userMasked);
  EXPECT_TRUE(passwordMasked);
  EXPECT_EQ(box.title, "Error - Login");
  EXPECT_EQ(box.text, "Login failed.");
  EXPECT_TRUE(fieldsEmptied);
  EXPECT_EQ(g_logon.calls, 2);
  EXPECT_EQ(g_logon.user, "");
  EXPECT_EQ(g_logon.domain, ".");
  EXPECT_EQ(mark_, 0);
  EXPECT_FALSE(session_.HasToken());
  EXPECT_FALSE(ui_.IsNumberedWindow(kLoginWindow));
}

TEST_F(LoginWindowTest, TheLogonGetsTheTypedCredentials) {
  test::ScriptThread script([&] {
    HWND login = test::WaitForNumberedWindow(kLoginWindow);
    if (!login) return;
    test::TypeText(login, kLoginUserField, "bob");
    test::TypeText(login, kLoginPasswordField, "pa ss|w\xF6rd");
    Press(login, kLoginButton);
    test::MessageBoxInfo box;
    if (test::WaitForMessageBox(&box)) test::PressDialogButton(box.hwnd, IDOK);
    test::WaitForWindowGone(box.hwnd);
    test::RequestClose(login);
  });
  AdministratorLogin(ui_, texts_, session_);
  script.Join();
  EXPECT_EQ(g_logon.calls, 1);
  EXPECT_EQ(g_logon.user, "bob");
  EXPECT_EQ(g_logon.password, "pa ss|w\xF6rd");
}

TEST_F(LoginWindowTest, SuccessfulLoginSetsTheMarkAndKeepsTheToken) {
  g_logon.succeed = true;
  test::ScriptThread script([&] {
    HWND login = test::WaitForNumberedWindow(kLoginWindow);
    if (!login) return;
    test::TypeText(login, kLoginUserField, "admin");
    test::TypeText(login, kLoginPasswordField, "right");
    Press(login, kLoginButton);
    if (!test::WaitForWindowGone(login)) test::RequestClose(login);
  });
  AdministratorLogin(ui_, texts_, session_);
  script.Join();
  EXPECT_EQ(mark_, 1);
  EXPECT_TRUE(session_.HasToken());
  EXPECT_FALSE(ui_.IsNumberedWindow(kLoginWindow));

  // A later failed attempt keeps the earlier login, so that the end of the
  // run still ends its impersonation.
  g_logon.succeed = false;
  SecretText wrong(1);
  EXPECT_FALSE(session_.Logon("other", wrong));
  EXPECT_TRUE(session_.HasToken());
  EXPECT_EQ(mark_, 1);

  session_.EndImpersonation();
  EXPECT_FALSE(session_.HasToken());
  EXPECT_EQ(mark_, 1);  // uninstall.dat still records that a login took place
}

TEST_F(LoginWindowTest, EmptyTextTableGivesABareTitle) {
  TextTable empty;
  for (size_t i = 0; i < TextCount(); ++i) TextAt(empty, i).clear();
  std::string title, button;
  test::ScriptThread script([&] {
    HWND login = test::WaitForNumberedWindow(kLoginWindow);
    if (!login) return;
    title = test::WindowTitle(login);
    button = test::ControlText(login, kLoginButton);
    test::RequestClose(login);
  });
  AdministratorLogin(ui_, empty, session_);
  script.Join();
  EXPECT_EQ(title, " ");
  EXPECT_EQ(button, "");
  EXPECT_EQ(g_logon.calls, 0);
}

}  // namespace
}  // namespace qv
