/*
 * Builds the wizard's numbered window from a fixed table of controls, and finds the wizard's
 * documents. BuildWizardWindow loads the six fonts and opens the window hidden and centred on the
 * screen. It then walks kControls in order, creating each control through WindowServices and
 * opening or closing panels as the parent column changes. Each control's font and white background
 * are set right after it is created, but the hidden flags are applied only once every control
 * exists, and the window is shown last. FindWizardDocument and IsRichTextDocument pick a document
 * file and tell whether it is rich text.
 */
#include "ui/wizard_window.h"

#include <cctype>

#include "setup/text_table.h"

namespace qv {

namespace {

using K = WizardControlKind;

// These are loaded as font numbers 1 to 6. The font column of kControls refers to these numbers,
// and 0 there keeps the default font.
struct FontChoice {
  int number;
  const char* face;
  int points;
  bool bold;
};
constexpr FontChoice kFonts[] = {
    {1, "Arial", 8, false}, {2, "Arial", 8, true},  {3, "Arial", 9, false},
    {4, "Arial", 9, true},  {5, "Arial", 12, true}, {6, "MS Sans Serif", 8, true},
};

// Joins the three welcome texts with a blank line between each.
std::string WelcomeText(const TextTable& t) {
  return t.page01.welcomeMessage + "\n\n" + t.page01.continueHint + "\n\n" + t.page01.closeOthersHint;
}

// The table of window 1, in creation order. Controls that share a place
// (InstallButton over NextButton, FinishButton over CancelButton,
// RunProgCheck and ProgressBar) are shown one at a time by the page flow.
const WizardControl kControls[] = {
    {kWelcomePanel, K::Panel, 0, 130, 0, 350, 300, 0, true, false, nullptr},
    {kWelcomeTitle, K::CentredLabel, kWelcomePanel, 10, 10, 330, 60, 5, true, false,
     [](const TextTable& t) { return t.page01.welcomeTitle; }},
    {kWelcomeText, K::Label, kWelcomePanel, 10, 80, 330, 120, 3, true, false, &WelcomeText},
    {kCopyrightText, K::Label, kWelcomePanel, 10, 245, 330, 45, 3, true, false,
     [](const TextTable& t) { return t.page01.copyrightNote; }},
    {kSplashImage, K::ImageBox, 0, 0, 0, 130, 300, 0, false, false, nullptr},
    {kHeaderPanel, K::Panel, 0, 0, 0, 480, 48, 0, true, true, nullptr},
    {kHeaderTitle, K::Label, kHeaderPanel, 10, 10, 415, 15, 2, true, false,
     [](const TextTable& t) { return t.page02.licenceTitle; }},
    {kHeaderSubtitle, K::Label, kHeaderPanel, 20, 25, 405, 15, 1, true, false,
     [](const TextTable& t) { return t.page02.licenceMessage; }},
    {kHeaderIcon, K::ImageBox, kHeaderPanel, 440, 9, 32, 32, 0, false, false, nullptr},
    {kLicencePanel, K::SunkenPanel, 0, 0, 50, 480, 250, 0, false, true, nullptr},
    {kLicenceText, K::RichTextPane, kLicencePanel, 10, 10, 455, 190, 0, false, false, nullptr},
    {kAcceptYesOption, K::Option, kLicencePanel, 10, 208, 455, 15, 3, false, false,
     [](const TextTable& t) { return t.page02.acceptLicence; }},
    {kAcceptNoOption, K::Option, kLicencePanel, 10, 227, 455, 15, 3, false, false,
     [](const TextTable& t) { return t.page02.declineLicence; }},
    {kSettingsPanel, K::SunkenPanel, 0, 0, 50, 480, 250, 0, false, true, nullptr},
    {kProgDirLabel, K::Label, kSettingsPanel, 10, 30, 375, 15, 4, false, false,
     [](const TextTable& t) { return t.page03.programFolderLabel; }},
    {kProgDirField, K::TextField, kSettingsPanel, 10, 55, 300, 20, 0, false, false, nullptr},
    {kProgDirChangeButton, K::Button, kSettingsPanel, 315, 55, 65, 20, 0, false, false,
     [](const TextTable& t) { return t.buttons.change; }},
    {kMenuDirLabel, K::Label, kSettingsPanel, 10, 115, 375, 15, 4, false, false,
     [](const TextTable& t) { return t.page03.startMenuFolderLabel; }},
    {kMenuDirField, K::TextField, kSettingsPanel, 10, 140, 175, 20, 0, false, false, nullptr},
    {kMenuDirChangeButton, K::Button, kSettingsPanel, 190, 140, 65, 20, 0, false, false,
     [](const TextTable& t) { return t.buttons.change; }},
    {kNoStartMenuCheck, K::CheckBox, kSettingsPanel, 10, 165, 370, 15, 1, false, false,
     [](const TextTable& t) { return t.page03.noStartMenuOption; }},
    {kDesktopIconCheck, K::CheckBox, kSettingsPanel, 10, 225, 370, 15, 3, false, false,
     [](const TextTable& t) { return t.page03.desktopIconOption; }},
    {kInfoPanel, K::SunkenPanel, 0, 0, 50, 480, 250, 0, false, true, nullptr},
    {kInfoText, K::RichTextPane, kInfoPanel, 10, 10, 455, 225, 0, false, false, nullptr},
    {kInstallPanel, K::Panel, 0, 130, 0, 350, 300, 0, true, true, nullptr},
    {kInstallTitle, K::CentredLabel, kInstallPanel, 10, 15, 330, 50, 5, true, false,
     [](const TextTable& t) { return t.page05.installTitle; }},
    {kInstallText, K::CentredLabel, kInstallPanel, 10, 260, 330, 40, 3, true, false,
     [](const TextTable& t) { return t.page05.installMessage; }},
    {kStatusText, K::Label, kInstallPanel, 10, 75, 330, 15, 4, true, false,
     [](const TextTable& t) { return t.page05.installStatus; }},
    // White through the colour registry, not through SetControlColour.
    {kRunProgCheck, K::CheckBox, kInstallPanel, 10, 245, 330, 15, 3, false, true,
     [](const TextTable& t) { return t.page05.runProgramOption; }},
    {kStepList, K::ListBox, kInstallPanel, 10, 100, 330, 130, 0, false, false, nullptr},
    {kProgressBar, K::ProgressBar, kInstallPanel, 10, 245, 330, 20, 0, false, true, nullptr},
    {kHomepageLink, K::LinkLabel, 0, 10, 310, 240, 15, 2, false, false, nullptr},
    {kBackButton, K::Button, 0, 250, 307, 65, 22, 0, false, true,
     [](const TextTable& t) { return "< " + t.buttons.back; }},
    {kNextButton, K::Button, 0, 320, 307, 65, 22, 0, false, false,
     [](const TextTable& t) { return t.buttons.next + " >"; }},
    {kInstallButton, K::Button, 0, 325, 307, 80, 22, 6, false, true,
     [](const TextTable& t) { return t.buttons.install; }},
    {kCancelButton, K::Button, 0, 415, 307, 60, 22, 0, false, false,
     [](const TextTable& t) { return t.buttons.cancel; }},
    {kFinishButton, K::Button, 0, 415, 307, 60, 22, 0, false, true,
     [](const TextTable& t) { return t.buttons.finish; }},
};

// The progress bar is created with the range 0 to 100.
constexpr int kProgressRange = 100;

// Maps a table kind to one WindowServices call; kinds that show no text ignore `text`. Panels are
// opened here and closed by the loop in BuildWizardWindow.
bool AddControl(WindowServices& ui, const WizardControl& c, const std::string& text) {
  switch (c.kind) {
    case K::Panel: return ui.AddPanel(c.number, c.x, c.y, c.w, c.h, 0);
    case K::SunkenPanel: return ui.AddPanel(c.number, c.x, c.y, c.w, c.h, kPanelSunken);
    case K::Label: return ui.AddLabel(c.number, c.x, c.y, c.w, c.h, text, 0);
    case K::CentredLabel: return ui.AddLabel(c.number, c.x, c.y, c.w, c.h, text, kLabelCentre);
    case K::ImageBox:
      // The header icon is image 1 from the start (the built-in icon until
      // "header.ico" replaces it); the splash strip starts empty.
      return ui.AddImageBox(c.number, c.x, c.y, c.w, c.h, c.number == kHeaderIcon ? kHeaderImage : 0);
    case K::RichTextPane: return ui.AddRichTextPane(c.number, c.x, c.y, c.w, c.h);
    case K::Option: return ui.AddOption(c.number, c.x, c.y, c.w, c.h, text);
    case K::TextField: return ui.AddTextField(c.number, c.x, c.y, c.w, c.h, text, 0);
    case K::Button: return ui.AddButton(c.number, c.x, c.y, c.w, c.h, text);
    case K::CheckBox: return ui.AddCheckBox(c.number, c.x, c.y, c.w, c.h, text);
    case K::ListBox: return ui.AddListBox(c.number, c.x, c.y, c.w, c.h);
    case K::ProgressBar: return ui.AddProgressBar(c.number, c.x, c.y, c.w, c.h, 0, kProgressRange);
    case K::LinkLabel: return ui.AddLinkLabel(c.number, c.x, c.y, c.w, c.h, text, kHomepageHoverColour);
  }
  // A kind not handled above counts as a failure, so the build closes the window.
  return false;
}

// Both panel kinds open a panel that the following rows fill.
bool IsPanel(WizardControlKind kind) { return kind == K::Panel || kind == K::SunkenPanel; }

}  // namespace

// Returns the table itself; WizardControlCount gives its length, which is 37 rows.
const WizardControl* WizardControls() { return kControls; }
int WizardControlCount() { return static_cast<int>(sizeof kControls / sizeof kControls[0]); }

bool BuildWizardWindow(WindowServices& ui, const TextTable& texts, const std::string& title, ControlColours& colours) {
  // The fonts are loaded before the window opens, so SetControlFont can refer to them by number
  // during the build.
  for (const FontChoice& f : kFonts)
    (void)ui.LoadFont(f.number, f.face, f.points, f.bold);  // a missing font falls back

  // Opens window 1 with a 480 x 335 client area. It has a title bar but no close box, is centred
  // on the screen and has no owner, and it stays hidden while it is filled. The title gets a
  // leading space.
  if (!ui.OpenNumberedWindow(kWizardWindow, 0, 0, 480, 335, " " + title,
                             kWindowTitleBar | kWindowCentreScreen | kWindowHidden, 0)) {
    return false;
  }
  // Holds the number of the panel currently open, or 0 for none. Panels never nest.
  int openPanel = 0;
  for (const WizardControl& c : kControls) {
    // The parent column only decides when a panel ends; a control goes into whichever panel is
    // open. A panel's children must therefore follow it directly, and a row with parent 0, or the
    // next panel, closes it.
    if (openPanel != 0 && c.parent != openPanel) {
      ui.EndPanel();
      openPanel = 0;
    }
    // Rows without a text function get an empty string. A failure closes the whole window with the
    // controls made so far, and the build returns false.
    if (!AddControl(ui, c, c.text != nullptr ? c.text(texts) : std::string())) {
      ui.CloseNumberedWindow(kWizardWindow);
      return false;
    }
    if (IsPanel(c.kind)) openPanel = c.number;
    if (c.font != 0) ui.SetControlFont(c.number, c.font);
    // SetControlColour is called only for rows marked white. The run-program check box gets its
    // colours from the registry call below instead.
    if (c.white) ui.SetControlColour(c.number, kColourWhite);
  }
  // Closes a panel that is still open after the last row.
  if (openPanel != 0) ui.EndPanel();

  // Registers the run-program check box as black on white in the caller's colour registry.
  colours.RegisterControlColours(kRunProgCheck, kColourBlack, kColourWhite);
  for (const WizardControl& c : kControls) {
    // Hiding waits until every control exists. For each pair of rows that share a place, one
    // starts hidden.
    if (c.hidden) ui.HideControl(c.number, true);
  }
  // The window appears only now, fully built.
  ui.ShowNumberedWindow(kWizardWindow, false);
  return true;
}

// Tries ".rtf" before ".txt". setupFolder is joined without a separator, so it must end with one:
// "C:\\Setup\\" and "licence" give "C:\\Setup\\licence.rtf" first. Returns an empty string when
// neither file exists.
std::string FindWizardDocument(const std::string& setupFolder, const std::string& baseName,
                               const std::function<bool(const std::string&)>& fileExists) {
  for (const char* extension : {".rtf", ".txt"}) {
    const std::string path = setupFolder + baseName + extension;
    if (fileExists(path)) return path;
  }
  return std::string();
}

bool IsRichTextDocument(const std::string& path) {
  // The extension is what follows the last "." of the file name.
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name, so "C:\\my.dir\\readme" has no
  // extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  // The comparison ignores case, so "Info.Rtf" counts. "file." gives an empty extension, which is
  // not rich text.
  for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return extension == "RTF";
}

}  // namespace qv
