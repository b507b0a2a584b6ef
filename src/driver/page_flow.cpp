/*
 * Drives the wizard window. PrepareWizard loads the documents, settings and images and starts the
 * while-setup program. RunWizardLoop then takes events and hands each to DispatchWizardEvent until
 * a handler sets flow.quit. NextPage and BackPage move WizardFlow.pageNumber through the five
 * pages, hiding and showing panels, and skip an empty licence or information pane in both
 * directions. Requests to the machine go through WizardHost, while the RunRecord receives the
 * start-program and reboot flags and the start-menu folder.
 */
#include "driver/page_flow.h"

#include "base/path.h"
#include "platform/folders.h"
#include "setup/install_folder_check.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "ui/settings_page.h"
#include "ui/window_services.h"
#include "ui/wizard_window.h"

namespace qv {

namespace {

// Each listed control is made visible; HideControl takes true to hide and false to show.
void Show(WindowServices& ui, std::initializer_list<int> controls) {
  for (int c : controls) ui.HideControl(c, false);
}
void Hide(WindowServices& ui, std::initializer_list<int> controls) {
  for (int c : controls) ui.HideControl(c, true);
}

void HeaderTexts(WindowServices& ui, const std::string& title, const std::string& subtitle) {
  ui.SetControlText(kHeaderTitle, title);
  ui.SetControlText(kHeaderSubtitle, subtitle);
}

// The page number is a signed 8-bit value; it moves by one and wraps as such.
void MovePage(WizardFlow& flow, int by) {
  // Adding through uint8_t keeps the sum modular, so 127 + 1 gives -128 and 1 - 1 gives 0. Any
  // such number lands in the default case of NextPage or BackPage, which resets the page to 5 or
  // 1.
  flow.pageNumber = static_cast<int8_t>(static_cast<uint8_t>(flow.pageNumber) + static_cast<uint8_t>(by));
}

// Shows the install page in place of the information or settings page.
void ShowInstallPage(WindowServices& ui) {
  Show(ui, {kInstallPanel, kSplashImage, kInstallButton});
  ui.HideControl(kNextButton, true);
}

}  // namespace

void NextPage(WindowServices& ui, WizardFlow& flow, const TextTable& texts) {
  MovePage(flow, +1);
  switch (flow.pageNumber) {
    case 2:
      Hide(ui, {kWelcomePanel, kSplashImage});
      Show(ui, {kHeaderPanel, kBackButton});
      // The licence pane's text, loaded in PrepareWizard, decides whether page 2 is shown at all.
      if (!ui.GetControlText(kLicenceText).empty()) {
        ui.HideControl(kLicencePanel, false);
        // The licence must be accepted actively before going on.
        ui.DisableControl(kNextButton, ui.GetControlState(kAcceptYesOption) == 0);
        HeaderTexts(ui, texts.page02.licenceTitle, texts.page02.licenceMessage);
      } else {
        // With no licence the flow jumps straight from 1 to 3, so Next stays enabled and the page
        // number stays in step with the panel shown.
        MovePage(flow, +1);
        ui.HideControl(kSettingsPanel, false);
        HeaderTexts(ui, texts.page03.settingsTitle, texts.page03.settingsMessage);
      }
      break;
    case 3:
      ui.HideControl(kLicencePanel, true);
      ui.HideControl(kSettingsPanel, false);
      HeaderTexts(ui, texts.page03.settingsTitle, texts.page03.settingsMessage);
      break;
    case 4:
      ui.HideControl(kSettingsPanel, true);
      // The information pane is tested at the moment of the move, so an empty readme takes Next
      // from page 3 directly to the install page.
      if (!ui.GetControlText(kInfoText).empty()) {
        ui.HideControl(kInfoPanel, false);
        HeaderTexts(ui, texts.page04.infoTitle, texts.page04.infoMessage);
      } else {
        MovePage(flow, +1);
        ui.HideControl(kHeaderPanel, true);
        ShowInstallPage(ui);
      }
      break;
    case 5:
      Hide(ui, {kHeaderPanel, kInfoPanel});
      ShowInstallPage(ui);
      break;
    // An out-of-range page number reached by wrapping is pinned to the install page; no panels
    // change.
    default: flow.pageNumber = 5; break;
  }
}

void BackPage(WindowServices& ui, WizardFlow& flow, const TextTable& texts) {
  MovePage(flow, -1);
  switch (flow.pageNumber) {
    case 1:
      Hide(ui, {kHeaderPanel, kLicencePanel});
      Show(ui, {kWelcomePanel, kSplashImage});
      ui.HideControl(kBackButton, true);
      // Next may have been disabled by an unaccepted licence on page 2, so leaving for the welcome
      // page enables it again.
      ui.DisableControl(kNextButton, false);
      break;
    case 2:
      ui.HideControl(kSettingsPanel, true);
      if (!ui.GetControlText(kLicenceText).empty()) {
        // NextButton stays as it was on page 3: enabled.
        ui.HideControl(kLicencePanel, false);
        HeaderTexts(ui, texts.page02.licenceTitle, texts.page02.licenceMessage);
      } else {
        // No licence means page 2 was skipped on the way forward, so Back from 3 lands on page 1
        // as well.
        MovePage(flow, -1);
        ui.HideControl(kHeaderPanel, true);
        Show(ui, {kWelcomePanel, kSplashImage});
        ui.HideControl(kBackButton, true);
      }
      break;
    case 3:
      ui.HideControl(kInfoPanel, true);
      ui.HideControl(kSettingsPanel, false);
      HeaderTexts(ui, texts.page03.settingsTitle, texts.page03.settingsMessage);
      break;
    case 4:
      // Undoes ShowInstallPage and brings back Next and Cancel together with the header panel.
      Hide(ui, {kInstallPanel, kSplashImage, kInstallButton});
      Show(ui, {kNextButton, kCancelButton, kHeaderPanel});
      if (!ui.GetControlText(kInfoText).empty()) {
        ui.HideControl(kInfoPanel, false);  // the header texts are still those of page 4
      } else {
        // With an empty information pane, page 4 was skipped going forward, so Back from 5 returns
        // to the settings page.
        MovePage(flow, -1);
        ui.HideControl(kSettingsPanel, false);
        HeaderTexts(ui, texts.page03.settingsTitle, texts.page03.settingsMessage);
      }
      break;
    default: flow.pageNumber = 1; break;
  }
}

void CancelWizard(RunRecord& record, WizardFlow& flow, WizardHost& host) {
  host.StopWhileSetupProgram();
  // Clearing both flags means a cancelled run neither starts the program nor asks for a restart.
  record.startProgram = 0;
  record.rebootFlag = 0;
  flow.cancelled = true;
  flow.quit = true;
}

void FinishWizard(WindowServices& ui, RunRecord& record, WizardFlow& flow, WizardHost& host) {
  host.StopWhileSetupProgram();
  // The only place the start-program flag is set to 1: the state of RunProgCheck when Finish is
  // pressed.
  record.startProgram = ui.GetControlState(kRunProgCheck) != 0 ? 1 : 0;
  flow.quit = true;
}

namespace {

// Alt+F4 on window 1 (it has no close box). The setup folder goes at once; the
// flags stay as they are for the end sequence.
void CloseRequest(WizardFlow& flow, WizardHost& host) {
  // Unlike Cancel, the close request keeps the start-program and reboot flags and removes the
  // setup folder here rather than later.
  host.StopWhileSetupProgramAtClose();
  host.RemoveSetupFolder();
  flow.quit = true;
}

void ChooseInstallFolder(WindowServices& ui, const RunRecord& record, const TextTable& texts) {
  const std::string folder = ui.ChooseFolder(texts.requester.folderChooserTitle, record.defaultInstallDir);
  // An empty result means the chooser was dismissed; the field keeps its text.
  if (folder.empty()) return;
  ui.SetControlText(kProgDirField, ChosenInstallFolder(folder, record.programFolderName));
}

// The start-menu folder follows what the field shows, relative to the
// Programs folder it was last picked in: what the user reads on the page is
// where the links go.
void CompleteStartMenuFolder(WindowServices& ui, RunRecord& record, const WizardFlow& flow) {
  const std::string text = CompleteStartMenuField(ui.GetControlText(kMenuDirField), record.startMenuName);
  ui.SetControlText(kMenuDirField, text);
  // The base is the Programs folder from the last browse, or the user's own after PrepareWizard,
  // so the stored folder matches what the field shows.
  record.startMenuFolder = flow.startMenuBase + AddBackslash(text);
}

void BrowseStartMenu(WindowServices& ui, RunRecord& record, WizardHost& host, WizardFlow& flow) {
  const BrowsedStartMenu browsed = ApplyBrowsedStartMenu(host.BrowseStartMenuFolder(), record.startMenuName);
  // Nothing picked leaves the field, the record and the base folder untouched.
  if (!browsed.chosen) return;
  ui.SetControlText(kMenuDirField, browsed.fieldText);
  record.startMenuFolder = browsed.startMenuFolder;
  flow.startMenuBase = browsed.programsFolder;
}

}  // namespace

void DispatchWizardEvent(WindowServices& ui, RunRecord& record, const TextTable& texts, WizardHost& host,
                         WizardFlow& flow, int event) {
  if (event == kEventCloseRequest) {
    // Close requests from any window other than the wizard window are ignored.
    if (ui.EventWindow() == kWizardWindow) CloseRequest(flow, host);
    return;
  }
  // Events other than control events and close requests are dropped.
  if (event != kEventControl) return;
  switch (ui.EventControl()) {
    case kHomepageLink: host.OpenHomepage(ui.GetControlText(kHomepageLink)); break;
    case kBackButton: BackPage(ui, flow, texts); break;
    case kNextButton: NextPage(ui, flow, texts); break;
    case kCancelButton: CancelWizard(record, flow, host); break;
    case kInstallButton:
      // A folder without its drive or server would be taken from the current
      // folder: the user chooses again instead.
      if (!IsFullFolderPath(ui.GetControlText(kProgDirField))) {
        (void)ui.ShowMessage(texts.requester.folderErrorTitle, texts.requester.folderErrorMessage,
                             kMessageOk | kMessageErrorIcon);
        break;
      }
      host.Install(flow.startMenuBase);
      // A copy cancelled inside Install ends the wizard the same way as the Cancel button,
      // clearing the flags.
      if (host.InstallCancelled()) CancelWizard(record, flow, host);
      break;
    case kFinishButton: FinishWizard(ui, record, flow, host); break;
    // The Yes and No options gate Next on the licence page; No is preselected in PrepareWizard.
    case kAcceptYesOption: ui.DisableControl(kNextButton, false); break;
    case kAcceptNoOption: ui.DisableControl(kNextButton, true); break;
    case kProgDirField:
      // Completion runs only when the field loses focus, so typing is never rewritten mid-word.
      if (ui.EventKind() == kKindFocusLost) {
        ui.SetControlText(kProgDirField, CompleteInstallFolder(ui.GetControlText(kProgDirField),
                                                               record.programFolderName));
      }
      break;
    case kProgDirChangeButton: ChooseInstallFolder(ui, record, texts); break;
    case kMenuDirField:
      if (ui.EventKind() == kKindFocusLost) CompleteStartMenuFolder(ui, record, flow);
      break;
    case kMenuDirChangeButton: BrowseStartMenu(ui, record, host, flow); break;
    case kNoStartMenuCheck: {
      // Ticking "no start menu" greys out both the folder field and its browse button; unticking
      // enables them.
      const bool ticked = ui.GetControlState(kNoStartMenuCheck) != 0;
      ui.DisableControl(kMenuDirChangeButton, ticked);
      ui.DisableControl(kMenuDirField, ticked);
      break;
    }
    default:
      break;
  }
}

void PrepareWizard(WindowServices& ui, RunRecord& record, const TextTable& texts, WizardHost& host,
                   WizardFlow& flow) {
  flow.cancelled = false;
  flow.quit = false;
  flow.pageNumber = 1;
  host.InstallWindowCallback();

  auto exists = [&host](const std::string& path) { return host.FileExists(path); };
  const std::string licence = FindWizardDocument(record.setupFolder, "licence", exists);
  if (!licence.empty()) host.LoadDocument(kLicenceText, licence);
  // Selecting No before the settings are applied makes the licence page open with Next disabled.
  ui.SetControlState(kAcceptNoOption, 1);
  const std::string readme = FindWizardDocument(record.setupFolder, "readme", exists);
  if (!readme.empty()) host.LoadDocument(kInfoText, readme);

  // Settings must be applied before the Programs folder is read and the settings page is bound, as
  // the binding uses both.
  host.ApplySettings();
  flow.startMenuBase = host.UserProgramsFolder();
  BindSettingsPage(ui, record, texts, flow.startMenuBase);

  const std::string splash = record.setupFolder + "splash.bmp";
  // The splash control is pointed at the image only when the file both exists and loads.
  if (host.FileExists(splash) && ui.LoadImageFile(kSplashImageNumber, splash)) {
    ui.SetControlState(kSplashImage, kSplashImageNumber);
  }
  // A "header.ico" that exists replaces the built-in icon, even when it turns
  // out unreadable (the header then shows no icon).
  const std::string headerIcon = record.setupFolder + "header.ico";
  if (host.FileExists(headerIcon)) {
    (void)ui.LoadImageFile(kHeaderImage, headerIcon);
    // The icon control is switched even if loading failed, leaving the header without an icon in
    // that case.
    ui.SetControlState(kHeaderIcon, kHeaderImage);
  }
  host.DrawSeparatorLine();
  // Started last, once the window is complete.
  host.StartWhileSetupProgram();
}

void RunWizardLoop(WindowServices& ui, RunRecord& record, const TextTable& texts, WizardHost& host,
                   WizardFlow& flow) {
  while (!flow.quit) {
    const int event = ui.WaitEvent();
    // No more events means the window is gone, so the run counts as cancelled instead of waiting
    // forever.
    if (event == kEventNone) {
      CancelWizard(record, flow, host);
      break;
    }
    DispatchWizardEvent(ui, record, texts, host, flow, event);
  }
  // Images are freed only if loaded; the wizard window is closed on every exit from the loop.
  if (ui.IsImage(kSplashImageNumber)) ui.FreeImage(kSplashImageNumber);
  if (ui.IsImage(kHeaderImage)) ui.FreeImage(kHeaderImage);
  ui.CloseNumberedWindow(kWizardWindow);
}

}  // namespace qv
