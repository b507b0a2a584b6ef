#pragma once
// The wizard window (window 1): one window that holds the controls of all five
// pages at once. Pages 1 (welcome) and 5 (install) sit beside a tall image
// strip; pages 2 (licence), 3 (settings) and 4 (information) sit below a white
// header band. The page flow switches pages only by hiding and showing
// controls, so every control is named here by its number and never re-created.
//
// Portable: the window is built through the window services, so the layout can
// be checked against a scripted stand-in. The colour callback, the document
// streaming and the separator line need Win32 (wizard_window_win.h).
#include <functional>
#include <string>

#include "ui/window_services.h"

namespace qv {

struct TextTable;

constexpr int kWizardWindow = 1;

// Controls of window 1 (unique across all windows).
constexpr int kHeaderPanel = 1;
constexpr int kHeaderSubtitle = 2;
constexpr int kHeaderIcon = 3;
constexpr int kHomepageLink = 4;
constexpr int kBackButton = 5;
constexpr int kNextButton = 6;
constexpr int kCancelButton = 7;
constexpr int kInstallButton = 8;
constexpr int kFinishButton = 9;
constexpr int kInfoPanel = 10;
constexpr int kInfoText = 11;
constexpr int kLicencePanel = 12;
constexpr int kLicenceText = 13;
constexpr int kAcceptYesOption = 14;
constexpr int kAcceptNoOption = 15;
constexpr int kSettingsPanel = 16;
constexpr int kHeaderTitle = 17;
constexpr int kProgDirLabel = 18;
constexpr int kProgDirField = 19;
constexpr int kProgDirChangeButton = 20;
constexpr int kMenuDirLabel = 21;
constexpr int kMenuDirField = 22;
constexpr int kMenuDirChangeButton = 23;
constexpr int kNoStartMenuCheck = 24;
constexpr int kDesktopIconCheck = 25;
constexpr int kWelcomePanel = 26;
constexpr int kWelcomeTitle = 27;
constexpr int kWelcomeText = 28;
constexpr int kCopyrightText = 29;
constexpr int kSplashImage = 30;
constexpr int kInstallPanel = 31;
constexpr int kInstallTitle = 32;
constexpr int kInstallText = 33;
constexpr int kStatusText = 34;
constexpr int kStepList = 35;
constexpr int kRunProgCheck = 36;
constexpr int kProgressBar = 37;

// Images: 1 the header icon (built into the program, or "header.ico"),
// 2 the splash strip ("splash.bmp").
constexpr int kHeaderImage = 1;
constexpr int kSplashImageNumber = 2;

// The colour the homepage link takes while the mouse is over it (red 0,
// green 64, blue 128).
constexpr Colour kHomepageHoverColour = 0x804000;

// Where a window's colour callback finds the colours of a control. The wizard
// registers RunProgCheck, a check box on a white page, which the system would
// otherwise draw on the button-face colour.
class ControlColours {
 public:
  virtual ~ControlColours() = default;
  // Adds an entry, or replaces the entry that the control already has.
  virtual void RegisterControlColours(int control, Colour text, Colour background) = 0;
};

// Creates the six fonts, window 1 (client 480 x 335, title bar without close
// box, centred on the screen, hidden until complete) titled a blank followed
// by `title`, and every control at its place with its parent, font, colour and
// initial text; registers RunProgCheck's colours; hides the controls that the
// first page does not show; shows the window. False when the window or a
// control cannot be created (the window is closed again then).
bool BuildWizardWindow(WindowServices& ui, const TextTable& texts, const std::string& title, ControlColours& colours);

// One row of the control table, for the builder and for tests that check the
// window against it.
enum class WizardControlKind {
  Panel, SunkenPanel, Label, CentredLabel, ImageBox, RichTextPane, Option, TextField,
  Button, CheckBox, ListBox, ProgressBar, LinkLabel,
};
struct WizardControl {
  int number;
  WizardControlKind kind;
  int parent;  // a panel's number, 0 for the window
  int x, y, w, h;
  int font;    // 0: the toolkit's default font
  bool white;  // background 0xFFFFFF through SetControlColour
  bool hidden; // hidden when the window first shows
  std::string (*text)(const TextTable&);  // initial text, nullptr for none
};
// The rows in creation order, and how many there are.
const WizardControl* WizardControls();
int WizardControlCount();

// The file of a document ("licence", "readme") in the setup folder: the ".rtf"
// file when it exists, else the ".txt" file when it exists, else empty.
std::string FindWizardDocument(const std::string& setupFolder, const std::string& baseName,
                               const std::function<bool(const std::string&)>& fileExists);

// True when the path's extension, upper-cased, is "RTF": the document is rich
// text. Anything else (".txt", ".Rtf2", none) is plain text.
bool IsRichTextDocument(const std::string& path);

}  // namespace qv
