// The browser window and its wait.
#include "ui/start_menu_browser.h"

#include "setup/text_table.h"
#include "ui/window_services.h"
#include "ui/wizard_window.h"

namespace qv {

namespace {

// Window 2 is owned by window 1 and opened hidden; it is shown only after all four controls exist.
bool OpenBrowserWindow(WindowServices& ui, const TextTable& texts) {
  if (!ui.OpenNumberedWindow(kStartMenuBrowserWindow, 0, 0, 250, 350, " " + texts.requester.browserTitle,
                             kWindowCloseBox | kWindowCentreOwner | kWindowHidden, kWizardWindow)) {
    return false;
  }
  if (!ui.AddButton(kStartMenuApplyButton, 85, 319, 80, 22, texts.buttons.apply) ||
      !ui.AddTreeList(kStartMenuTree, 10, 10, 230, 280) ||
      !ui.AddOption(kCurrentUserOption, 10, 295, 115, 15, texts.requester.currentUserOption) ||
      !ui.AddOption(kAllUsersOption, 125, 295, 115, 15, texts.requester.allUsersOption)) {
    // If any control fails, the whole window is discarded and the caller gets the empty text.
    ui.CloseNumberedWindow(kStartMenuBrowserWindow);
    return false;
  }
  ui.ShowNumberedWindow(kStartMenuBrowserWindow, false);
  return true;
}

void FillTree(WindowServices& ui, int mode, StartMenuFolderSource& source) {
  // The tree is cleared first, so switching options replaces its items instead of adding to them.
  ui.ClearControlItems(kStartMenuTree);
  AddTreeItems(ui, kStartMenuTree, FillFolderList(mode, source));
}

}  // namespace

std::string BrowseStartMenuFolder(WindowServices& ui, const TextTable& texts, StartMenuFolderSource& source) {
  if (!OpenBrowserWindow(ui, texts)) return std::string();
  // The browser starts in mode 1 with the current user's option set.
  ui.SetControlState(kCurrentUserOption, 1);
  FillTree(ui, 1, source);
  ui.FocusControl(kStartMenuTree);
  // The tree preselects the folder currently named in the wizard's start-menu field.
  ui.SetControlState(kStartMenuTree, FindTreeItem(ui, kStartMenuTree, ui.GetControlText(kMenuDirField)));

  std::string result;
  for (;;) {
    const int event = ui.WaitEvent();
    if (event == kEventNone) break;  // no window left to wait on
    // Close requests for other windows are ignored.
    if (event == kEventCloseRequest) {
      if (ui.EventWindow() == kStartMenuBrowserWindow) break;
      continue;
    }
    if (event != kEventControl) continue;
    const int control = ui.EventControl();
    if (control == kCurrentUserOption || control == kAllUsersOption) {
      // The two options add up to the mode: current user only gives 1, all users only gives 2, and
      // both give 3.
      const int mode = (ui.GetControlState(kCurrentUserOption) != 0 ? 1 : 0) +
                       (ui.GetControlState(kAllUsersOption) != 0 ? 2 : 0);
      FillTree(ui, mode, source);
      continue;
    }
    if (control != kStartMenuApplyButton) continue;
    const std::string path = TreeItemPath(ui, kStartMenuTree);
    if (path.empty()) {
      (void)ui.ShowMessage(" " + texts.requester.startMenuErrorTitle, texts.requester.startMenuErrorMessage,
                           kMessageErrorIcon);
    } else {
      // The Programs folder is chosen from the option that is set when Apply is pressed, not from
      // the option that filled the tree.
      const int32_t code = ui.GetControlState(kCurrentUserOption) != 0 ? kUserProgramsCode : kAllUsersProgramsCode;
      // For example, "Games" under a Programs folder "C:\P\" gives "Games|C:\P\".
      result = path + "|" + source.ProgramsFolder(code);
    }
    break;
  }
  ui.CloseNumberedWindow(kStartMenuBrowserWindow);
  return result;
}

}  // namespace qv
