// The start-menu folder browser under Wine: window 2 over the wizard, the
// folders of real Programs folders in its tree, the preselection, the switch
// to all users, Apply with and without a selection, and the close request.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/text_table.h"
#include "ui/start_menu_browser.h"
#include "ui/start_menu_browser_win.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window.h"
#include "window_driver.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using namespace qv::test;

// Drops every colour registration, so BuildWizardWindow can run without a colour registry.
struct NoColours : ControlColours {
  void RegisterControlColours(int, Colour, Colour) override {}
};

// Polls test every 20 ms up to 250 times, about five seconds, and returns false if it never
// passes.
template <typename Test>
bool Eventually(Test test) {
  for (int i = 0; i < 250; ++i) {
    if (test()) return true;
    Sleep(20);
  }
  return false;
}

class WizardBrowserWin : public ::testing::Test {
 protected:
  // The user root holds Games with Chess inside it, "Games Extra", and Office containing a .lnk
  // file; the all-users root holds only Shared. The wizard window must exist, because the browser
  // is checked to be owned by it.
  void SetUp() override {
    user = scratch.MakeFolder("user");
    for (const char* f : {"user\\Games", "user\\Games\\Chess", "user\\Games Extra", "user\\Office"}) {
      scratch.MakeFolder(f);
    }
    scratch.Write("user\\Office\\Word.lnk", "not a folder");
    all = scratch.MakeFolder("all");
    scratch.MakeFolder("all\\Shared");
    NoColours colours;
    ASSERT_EQ(BuildWizardWindow(ui, texts, "Demo", colours), 1);
  }
  // Runs the browser modally on the test thread, while a ScriptThread plays the user.
  std::string Browse() {
    WindowsStartMenuFolders folders(user, all);
    return BrowseStartMenuFolder(ui, texts, folders);
  }

  WizardScratch scratch;
  std::string user, all;
  Win32WindowServices ui{GetModuleHandleA(nullptr), 96};
  TextTable texts;
};

TEST_F(WizardBrowserWin, ListsTheFoldersPreselectsAndReturnsThePick) {
  ui.SetControlText(kMenuDirField, "Office\\");
  std::string title;
  std::vector<std::string> items;
  int preselected = -2;
  bool userTicked = false;
  HWND owner = nullptr;
  std::string chessParent;
  // The script waits for window 2, records what it shows, selects the second tree item, and reads
  // the text of that item's parent before pressing Apply.
  ScriptThread user_([&] {
    HWND w = WaitForNumberedWindow(kStartMenuBrowserWindow);
    if (w == nullptr) return;
    title = WindowTitle(w);
    owner = GetWindow(w, GW_OWNER);
    items = ControlItems(w, kStartMenuTree);
    preselected = SelectedItem(w, kStartMenuTree);
    userTicked = IsChecked(w, kCurrentUserOption);
    SelectItem(w, kStartMenuTree, 1);  // Chess
    HWND tree = FindControl(w, kStartMenuTree);
    // TVGN_CARET yields the selected item. If it has no parent, text stays zeroed and chessParent
    // ends up empty.
    const auto chess = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    const auto parent =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(chess)));
    char text[64] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = parent;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (parent != nullptr) SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    chessParent = text;
    ClickButton(w, kStartMenuApplyButton);
  });
  // Browse returns only after the script presses Apply, and the Join that follows makes every
  // value the script wrote safe to read.
  const std::string result = Browse();
  user_.Join();
  EXPECT_EQ(title, " " + texts.requester.browserTitle);
  EXPECT_EQ(owner, ui.WindowHandle(kWizardWindow));
  // Chess hangs below Games, though "Games Extra" sorts between them.
  EXPECT_EQ(items, (std::vector<std::string>{"Games", "Chess", "Games Extra", "Office"}));
  EXPECT_EQ(chessParent, "Games");
  // The field's "Office\\" preselects index 3, the position of Office in the tree's display order.
  EXPECT_EQ(preselected, 3);
  EXPECT_TRUE(userTicked);
  // The result is the picked folder relative to its root, a '|', then the root it came from.
  EXPECT_EQ(result, "Games\\Chess|" + user);
  EXPECT_FALSE(ui.IsNumberedWindow(kStartMenuBrowserWindow));
}

TEST_F(WizardBrowserWin, AllUsersThenApplyWithoutASelectionReportsTheError) {
  // The all-users root has no Games folder, so after the switch nothing is selected and
  // SelectedItem reports -1.
  ui.SetControlText(kMenuDirField, "Games\\");
  std::vector<std::string> items;
  int selected = -2;
  MessageBoxInfo box;
  bool boxCame = false;
  ScriptThread user_([&] {
    HWND w = WaitForNumberedWindow(kStartMenuBrowserWindow);
    if (w == nullptr) return;
    ClickButton(w, kAllUsersOption);
    // Switching roots refills the tree, so the script polls until only Shared is listed before
    // reading it.
    Eventually([&] { return ControlItems(w, kStartMenuTree) == std::vector<std::string>{"Shared"}; });
    items = ControlItems(w, kStartMenuTree);
    selected = SelectedItem(w, kStartMenuTree);
    ClickButton(w, kStartMenuApplyButton);
    // Apply with no selection brings up an error box. The script presses OK to dismiss it, after
    // which Browse returns an empty string.
    boxCame = WaitForMessageBox(&box);
    if (boxCame) PressDialogButton(box.hwnd, IDOK);
  });
  const std::string result = Browse();
  user_.Join();
  EXPECT_EQ(items, std::vector<std::string>{"Shared"});
  EXPECT_EQ(selected, -1);
  ASSERT_TRUE(boxCame);
  EXPECT_EQ(box.title, " " + texts.requester.startMenuErrorTitle);
  EXPECT_EQ(box.text, texts.requester.startMenuErrorMessage);
  EXPECT_EQ(result, "");
}

TEST_F(WizardBrowserWin, APickInTheAllUsersFolderNamesThatFolder) {
  ScriptThread user_([&] {
    HWND w = WaitForNumberedWindow(kStartMenuBrowserWindow);
    if (w == nullptr) return;
    ClickButton(w, kAllUsersOption);
    Eventually([&] { return ControlItems(w, kStartMenuTree).size() == 1; });
    SelectItem(w, kStartMenuTree, 0);
    ClickButton(w, kStartMenuApplyButton);
  });
  // A pick under the all-users root reports the all root after the '|'.
  EXPECT_EQ(Browse(), "Shared|" + all);
}

TEST_F(WizardBrowserWin, ACloseRequestGivesNothing) {
  ScriptThread user_([&] {
    HWND w = WaitForNumberedWindow(kStartMenuBrowserWindow);
    // Closes window 2 with a close request rather than a button, which yields no pick.
    if (w != nullptr) RequestClose(w);
  });
  EXPECT_EQ(Browse(), "");
  EXPECT_FALSE(ui.IsNumberedWindow(kStartMenuBrowserWindow));
}

TEST_F(WizardBrowserWin, TheFileSystemListingSkipsFilesAndDots) {
  WindowsStartMenuFolders folders(user, all);
  // Unlike the tree, this flat list is in plain string order, so "Games Extra" comes before
  // "Games\\Chess" (a space sorts below a backslash). Both roots are merged, and the file Word.lnk
  // is left out.
  EXPECT_EQ(FillFolderList(3, folders),
            (std::vector<std::string>{"Games", "Games Extra", "Games\\Chess", "Office", "Shared"}));
  // A root that does not exist, together with an empty all-users root, gives an empty list rather
  // than an error.
  WindowsStartMenuFolders missing(scratch.Folder() + "nowhere\\", "");
  EXPECT_TRUE(FillFolderList(3, missing).empty());
}

}  // namespace
}  // namespace qv
