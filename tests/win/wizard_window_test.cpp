// The wizard window under Wine: the real controls at their places with their
// fonts and colours, the colour callback, the documents streamed into their
// panes, the images and the separator line.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "build_paths.h"
#include "driver/page_flow.h"
#include "setup/run_record.h"
#include "setup/text_table.h"
#include "ui/window_services_win.h"
#include "ui/wizard_window.h"
#include "ui/wizard_window_win.h"
#include "window_driver.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using namespace qv::test;

// These tests build the wizard window through BuildWizardWindow in SetUp and then check the real
// Win32 state under Wine: each control's rectangle in its parent's client coordinates, its font
// from WM_GETFONT, its colours from WM_CTLCOLOR* messages sent to its parent, text loaded by
// LoadDocument, and image numbers read as control state. All tests share the fixture's ui, texts
// and colours registry. SetUp installs WizardCallback with the registry as context, and TearDown
// removes it. RectInParent converts a screen rectangle by mapping the RECT as two POINTs into the
// parent's client area.
RECT RectInParent(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Holds the brush that the parent's colour handler returned and the text and background colours
// left in the DC after the message.
struct ColourAnswer {
  LRESULT brush;
  COLORREF text, background;
};
// The DC is first given the marker colours RGB(1,2,3) and RGB(4,5,6), so a colour the handler
// leaves alone reads back as its marker. The message follows the WM_CTLCOLOR* convention, with the
// DC in wParam and the control in lParam.
ColourAnswer AskColours(HWND control, UINT message) {
  HDC dc = GetDC(control);
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  const LRESULT brush = SendMessageA(GetParent(control), message, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(control));
  ColourAnswer answer{brush, GetTextColor(dc), GetBkColor(dc)};
  ReleaseDC(control, dc);
  return answer;
}
// The LOGBRUSH starts zeroed, so a brush handle whose object cannot be read gives colour 0.
COLORREF BrushColour(LRESULT brush) {
  LOGBRUSH lb{};
  GetObjectA(reinterpret_cast<HBRUSH>(brush), sizeof lb, &lb);
  return lb.lbColor;
}

class WizardWindowWin : public ::testing::Test {
 protected:
  void SetUp() override {
    // BuildWizardWindow must return 1. The callback is installed only after the window exists, and
    // it receives the registry so that it answers colour requests from it.
    ASSERT_EQ(BuildWizardWindow(ui, texts, "Demo 1.0", colours), 1);
    window = ui.WindowHandle(kWizardWindow);
    ui.SetWindowCallback(&WizardCallback, &colours);
  }
  // Clears both the callback and its pointer to the fixture's colours registry before the
  // fixture's members are destroyed.
  void TearDown() override { ui.SetWindowCallback(nullptr, nullptr); }
  HWND Control(int number) { return ui.ControlHandle(number); }

  Win32WindowServices ui{GetModuleHandleA(nullptr), 96};
  TextTable texts;
  // Must be declared after ui, because it is constructed from ui and members are initialised in
  // declaration order.
  WizardColourRegistry colours{ui};
  HWND window = nullptr;
};

TEST_F(WizardWindowWin, WindowOneCentredWithATitleBarAndNoCloseBox) {
  // The expected title begins with a space before the text passed to BuildWizardWindow.
  EXPECT_EQ(WindowTitle(window), " Demo 1.0");
  EXPECT_EQ(ClientSize(window).cx, 480);
  EXPECT_EQ(ClientSize(window).cy, 335);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  // With no WS_SYSMENU the window has a caption but no close box.
  EXPECT_EQ(style & WS_SYSMENU, 0);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(FindNumberedWindow(kWizardWindow), window);
}

TEST_F(WizardWindowWin, EveryControlAtItsPlaceInItsParentWithItsVisibility) {
  for (int i = 0; i < WizardControlCount(); ++i) {
    const WizardControl& c = WizardControls()[i];
    SCOPED_TRACE(c.number);
    HWND hwnd = FindControl(window, c.number);
    ASSERT_NE(hwnd, nullptr);
    // A parent number of 0 in the table stands for the wizard window itself.
    EXPECT_EQ(GetParent(hwnd), c.parent == 0 ? window : Control(c.parent));
    const RECT r = RectInParent(hwnd);
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.top, c.y);
    EXPECT_EQ(r.right - r.left, c.w);
    // A drop-down list would differ; none is on this window.
    EXPECT_EQ(r.bottom - r.top, c.h);
    EXPECT_EQ(IsControlVisible(window, c.number), !c.hidden);
  }
  EXPECT_TRUE(IsControlShown(window, kNextButton));
  EXPECT_FALSE(IsControlShown(window, kLicenceText));  // its panel is hidden
}

TEST_F(WizardWindowWin, FontsByTheTable) {
  struct Font {
    const char* face;
    LONG height;
    LONG weight;
  } fonts[] = {{}, {"Arial", -11, FW_NORMAL}, {"Arial", -11, FW_BOLD}, {"Arial", -12, FW_NORMAL},
               {"Arial", -12, FW_BOLD}, {"Arial", -16, FW_BOLD}, {"MS Sans Serif", -11, FW_BOLD}};
  for (int i = 0; i < WizardControlCount(); ++i) {
    const WizardControl& c = WizardControls()[i];
    auto font = reinterpret_cast<HFONT>(SendMessageA(Control(c.number), WM_GETFONT, 0, 0));
    // A font number of 0 means the table sets no font, so that control's handle is not checked
    // here.
    if (c.font == 0) continue;
    LOGFONTA lf{};
    ASSERT_TRUE(GetObjectA(font, sizeof lf, &lf)) << c.number;
    EXPECT_STREQ(lf.lfFaceName, fonts[c.font].face) << c.number;
    EXPECT_EQ(lf.lfHeight, fonts[c.font].height) << c.number;
    EXPECT_EQ(lf.lfWeight, fonts[c.font].weight) << c.number;
  }
  // The rest take the toolkit's default font.
  for (int control : {kBackButton, kNextButton, kCancelButton, kFinishButton, kProgDirField, kMenuDirField,
                      kProgDirChangeButton, kStepList}) {
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(Control(control), WM_GETFONT, 0, 0)), ui.DefaultFont()) << control;
  }
}

TEST_F(WizardWindowWin, RunProgCheckIsBlackOnWhiteThroughTheCallback) {
  const ColourAnswer run = AskColours(Control(kRunProgCheck), WM_CTLCOLORSTATIC);
  EXPECT_EQ(run.text, kColourBlack);
  EXPECT_EQ(run.background, kColourWhite);
  EXPECT_EQ(BrushColour(run.brush), kColourWhite);
  // The single entry comes from BuildWizardWindow registering kRunProgCheck.
  EXPECT_EQ(colours.size(), 1u);

  // Registering again replaces the entry.
  colours.RegisterControlColours(kRunProgCheck, 0x0000FF, 0x00FFEE);
  const ColourAnswer changed = AskColours(Control(kRunProgCheck), WM_CTLCOLORSTATIC);
  EXPECT_EQ(changed.text, 0x0000FFu);
  EXPECT_EQ(BrushColour(changed.brush), 0x00FFEEu);
  EXPECT_EQ(colours.size(), 1u);
}

TEST_F(WizardWindowWin, EditAndListRequestsOfRegisteredControlsAndTheRestLeftToTheToolkit) {
  colours.RegisterControlColours(kProgDirField, 0x000080, 0xE0FFFF);
  colours.RegisterControlColours(kStepList, 0x008000, 0xFFE0E0);
  EXPECT_EQ(BrushColour(AskColours(Control(kProgDirField), WM_CTLCOLOREDIT).brush), 0xE0FFFFu);
  EXPECT_EQ(AskColours(Control(kProgDirField), WM_CTLCOLOREDIT).text, 0x000080u);
  EXPECT_EQ(BrushColour(AskColours(Control(kStepList), WM_CTLCOLORLISTBOX).brush), 0xFFE0E0u);
  // A white label of the table: the toolkit's own colour, not a registry entry.
  const ColourAnswer label = AskColours(Control(kHeaderTitle), WM_CTLCOLORSTATIC);
  EXPECT_EQ(label.background, kColourWhite);
  // The label is white only because the toolkit answers it, so its text colour is the system
  // window-text colour.
  EXPECT_EQ(label.text, GetSysColor(COLOR_WINDOWTEXT));
  // A background of 0 is no entry to answer from.
  colours.RegisterControlColours(kMenuDirField, 0x0000FF, 0);
  // The entry with background 0 is not used, so the marker text colour or the toolkit's own colour
  // comes back instead of 0x0000FF.
  EXPECT_NE(AskColours(Control(kMenuDirField), WM_CTLCOLOREDIT).text, 0x0000FFu);
  // Entries of controls that are gone are skipped.
  ui.CloseNumberedWindow(kWizardWindow);
  // The new window reuses the wizard's number, and control 50 has no entry, so the kRunProgCheck
  // entry left from the closed window must not whiten it.
  ASSERT_TRUE(ui.OpenNumberedWindow(kWizardWindow, 0, 0, 100, 100, "", kWindowTitleBar, 0));
  ASSERT_TRUE(ui.AddCheckBox(50, 0, 0, 50, 15, "other"));
  EXPECT_NE(AskColours(Control(50), WM_CTLCOLORSTATIC).background, kColourWhite);
}

TEST_F(WizardWindowWin, DocumentsStreamAsRichOrPlainTextByTheirExtension) {
  WizardScratch scratch;
  struct Case {
    const char* name;
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"licence.rtf", "{\\rtf1\\ansi Hello {\\b bold} world.}", "Hello bold world."},
      {"README.RTF", "{\\rtf1 Upper case}", "Upper case"},
      {"licence.txt", "{\\rtf1 shown literally}", "{\\rtf1 shown literally}"},
      {"readme.txt", "plain \xE9t\xE9", "plain \xE9t\xE9"},
      {"empty.rtf", "{\\rtf1 }", ""},
  };
  for (const Case& c : cases) {
    // Resetting the text to "before" each time makes a load that did nothing show up as a
    // mismatch.
    ui.SetControlText(kLicenceText, "before");
    LoadDocument(ui, kLicenceText, scratch.Write(c.name, c.bytes));
    EXPECT_EQ(ui.GetControlText(kLicenceText), c.shown) << c.name;
  }
  ui.SetControlText(kInfoText, "unchanged");
  // A missing file leaves the pane's text as it was.
  LoadDocument(ui, kInfoText, scratch.Folder() + "missing.txt");
  EXPECT_EQ(ui.GetControlText(kInfoText), "unchanged");
}

TEST_F(WizardWindowWin, ALongDocumentIsNotCutShort) {
  WizardScratch scratch;
  std::string text;
  while (text.size() < 100000) text += "Licence line " + std::to_string(text.size()) + ".\r\n";
  LoadDocument(ui, kLicenceText, scratch.Write("long.txt", text));
  const LRESULT length = SendMessageA(Control(kLicenceText), WM_GETTEXTLENGTH, 0, 0);
  // The pane keeps one line end per line.
  EXPECT_GE(length, static_cast<LRESULT>(text.size() * 9 / 10));
}

TEST_F(WizardWindowWin, SeparatorLineAboveTheButtons) {
  DrawSeparatorLine(ui);
  HWND line = nullptr;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // If several children match, the last etched horizontal line found in the z-order is the one
    // kept.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ETCHEDHORZ) line = child;
  }
  ASSERT_NE(line, nullptr);
  EXPECT_STRCASEEQ(ClassOf(line).c_str(), "Static");
  const RECT r = RectInParent(line);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 300);
  // The line is 483 pixels wide, 3 pixels wider than the 480-pixel client area.
  EXPECT_EQ(r.right - r.left, 483);
  EXPECT_EQ(r.bottom - r.top, 2);
  EXPECT_TRUE(IsWindowVisible(line));
}

TEST_F(WizardWindowWin, HeaderIconShowsImageOneAndSplashNothingUntilLoaded) {
  ASSERT_TRUE(ui.SetImageFromIcon(kHeaderImage, UniqueIcon(CopyIcon(LoadIcon(nullptr, IDI_APPLICATION)))));
  // Setting the header image also sets the header icon's state to kHeaderImage.
  EXPECT_EQ(ui.GetControlState(kHeaderIcon), kHeaderImage);
  EXPECT_EQ(ui.GetControlState(kSplashImage), 0);
  const std::string source = getenv("QV_SOURCE_DIR") ? getenv("QV_SOURCE_DIR") : "";
  // Without the source folder the test is skipped after the checks above have already run.
  if (source.empty()) GTEST_SKIP() << "QV_SOURCE_DIR is not set";
  const std::string setup = WindowsPathOfHostPath(source) + "\\examples\\setup\\";
  ASSERT_TRUE(ui.LoadImageFile(kSplashImageNumber, setup + "splash.bmp"));
  ui.SetControlState(kSplashImage, kSplashImageNumber);
  EXPECT_EQ(ui.GetControlState(kSplashImage), kSplashImageNumber);
  ASSERT_TRUE(ui.LoadImageFile(kHeaderImage, setup + "header.ico"));
  // Loading an .ico file stores an icon image under the same number, and the header icon still
  // refers to it.
  EXPECT_TRUE(ui.ImageIsIcon(kHeaderImage));
  EXPECT_EQ(ui.GetControlState(kHeaderIcon), kHeaderImage);
}

}  // namespace
}  // namespace qv
