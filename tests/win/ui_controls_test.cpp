// The control kinds of the window services under Wine, checked through Win32:
// identifiers, classes and styles, texts, visibility, enabled state, groups,
// items, colours, fonts and images.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/controls_rules.h"
#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

// Before each test, numbered window 1 is opened at 480 x 335 with a title bar and centred on the
// screen, and its HWND is kept in window; each test adds its controls to it.
class UiControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs without window 1.
    ASSERT_TRUE(ui.OpenNumberedWindow(1, 0, 0, 480, 335, " Test", kWindowTitleBar | kWindowCentreScreen, 0));
    window = ui.WindowHandle(1);
  }
  // Reads the raw GWL_STYLE bits of the control with the given number, so tests can mask out its
  // type and flag bits.
  LONG Style(int control) { return GetWindowLongA(ui.ControlHandle(control), GWL_STYLE); }

  Win32WindowServices ui{GetModuleHandleA(nullptr), 96};
  HWND window = nullptr;
};

// Creates one control of each kind, then checks every one of them against the table below.
// Controls added between AddPanel and EndPanel become children of the panel rather than of the
// window.
TEST_F(UiControls, EachKindIsAWin32ControlWithItsNumberAsIdentifier) {
  // Opens panel 12; controls 18 to 13 below are its children, as the inPanel column expects.
  ASSERT_TRUE(ui.AddPanel(12, 0, 50, 480, 250, kPanelSunken));
  ASSERT_TRUE(ui.AddLabel(18, 10, 30, 375, 15, "Label", 0));
  ASSERT_TRUE(ui.AddButton(20, 315, 55, 65, 20, "Change"));
  ASSERT_TRUE(ui.AddCheckBox(24, 10, 165, 370, 15, "Check"));
  ASSERT_TRUE(ui.AddOption(14, 10, 208, 455, 15, "Yes"));
  ASSERT_TRUE(ui.AddTextField(19, 10, 55, 300, 20, "C:\\Program", 0));
  ASSERT_TRUE(ui.AddRichTextPane(13, 10, 10, 455, 190));
  // Closes the panel, so the list box and every later control hang directly from the window.
  ui.EndPanel();
  ASSERT_TRUE(ui.AddListBox(35, 10, 100, 330, 130));
  ASSERT_TRUE(ui.AddDropDownList(42, 5, 5, 130, 200));
  ASSERT_TRUE(ui.AddTreeList(38, 10, 10, 230, 280));
  ASSERT_TRUE(ui.AddProgressBar(37, 10, 245, 330, 20, 0, 100));
  ASSERT_TRUE(ui.AddImageBox(30, 0, 0, 130, 300, 0));
  ASSERT_TRUE(ui.AddLinkLabel(4, 10, 310, 240, 15, "www.example.com", 0x804000));
  ASSERT_TRUE(ui.AddGroupFrame(44, 10, 5, 320, 85, "Frame", 0));
  // A flat frame with no text is expected as a Static, while the plain frame 44 is a Button group
  // box.
  ASSERT_TRUE(ui.AddGroupFrame(66, 10, 10, 240, 85, "", kFrameFlat));

  // One expected control: its Win32 class, compared without regard to case, its text, and whether
  // its parent is panel 12 instead of the window.
  struct Case {
    int number;
    const char* className;
    const char* text;
    bool inPanel;
  } cases[] = {
      {12, "QuorvelPanel", "", false}, {18, "Static", "Label", true},   {20, "Button", "Change", true},
      {24, "Button", "Check", true},   {14, "Button", "Yes", true},     {19, "Edit", "C:\\Program", true},
      {13, "RichEdit20A", "", true},   {35, "ListBox", "", false},      {42, "ComboBox", "", false},
      {38, "SysTreeView32", "", false}, {37, "msctls_progress32", "", false}, {30, "Static", "", false},
      {4, "Static", "www.example.com", false}, {44, "Button", "Frame", false}, {66, "Static", "", false},
  };
  // For each number, the HWND found by dialog identifier must equal the services' own handle, and
  // the services must map both the number and the HWND back to window 1.
  for (const Case& c : cases) {
    HWND hwnd = FindControl(window, c.number);
    ASSERT_NE(hwnd, nullptr) << c.number;
    EXPECT_EQ(hwnd, ui.ControlHandle(c.number));
    EXPECT_EQ(GetDlgCtrlID(hwnd), c.number);
    EXPECT_STRCASEEQ(ClassOf(hwnd).c_str(), c.className) << c.number;
    EXPECT_EQ(ui.GetControlText(c.number), c.text) << c.number;
    EXPECT_EQ(GetParent(hwnd), c.inPanel ? ui.ControlHandle(12) : window) << c.number;
    EXPECT_TRUE(IsControlShown(window, c.number)) << c.number;
    EXPECT_EQ(ui.ControlWindow(c.number), 1);
    EXPECT_EQ(ui.WindowNumberOf(hwnd), 1);
  }
  // BS_TYPEMASK leaves only the button type. The check box toggles itself, but the option is the
  // plain BS_RADIOBUTTON, which Win32 does not check on a click, so the services set its mark
  // themselves.
  EXPECT_EQ(Style(24) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(Style(14) & BS_TYPEMASK, BS_RADIOBUTTON);
  EXPECT_EQ(Style(44) & BS_TYPEMASK, BS_GROUPBOX);
  // The low two bits of a combo box style hold its kind, and CBS_DROPDOWNLIST is 3, so this mask
  // separates it from the other drop-down kind.
  EXPECT_EQ(Style(42) & 3, CBS_DROPDOWNLIST);
  const LONG rich = Style(13);
  // Streaming with std::hex prints the whole style in hexadecimal if any of the four bits is
  // missing.
  EXPECT_TRUE((rich & ES_READONLY) && (rich & ES_MULTILINE) && (rich & WS_VSCROLL) && (rich & WS_HSCROLL)) << std::hex << rich;
  // kPanelSunken shows up as the client-edge extended style on the panel.
  EXPECT_NE(GetWindowLongA(ui.ControlHandle(12), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  // Number 99 was never used, so it names no control.
  EXPECT_FALSE(ui.IsControl(99));
}

TEST_F(UiControls, LabelAlignmentAndMaskedFields) {
  ASSERT_TRUE(ui.AddLabel(27, 10, 10, 330, 60, "Centred", kLabelCentre));
  ASSERT_TRUE(ui.AddLabel(45, 20, 25, 80, 15, "Version:", kLabelRight));
  ASSERT_TRUE(ui.AddLabel(28, 10, 80, 330, 120, "A & B", 0));
  ASSERT_TRUE(ui.AddTextField(62, 115, 25, 120, 20, "", 0));
  ASSERT_TRUE(ui.AddTextField(64, 115, 60, 120, 20, "", kTextMasked));
  EXPECT_EQ(Style(27) & SS_TYPEMASK, SS_CENTER);
  EXPECT_EQ(Style(45) & SS_TYPEMASK, SS_RIGHT);
  EXPECT_EQ(Style(28) & SS_TYPEMASK, SS_LEFT);
  EXPECT_NE(Style(28) & SS_NOPREFIX, 0);  // "&" shows as written
  // Without kTextMasked the field gets no ES_PASSWORD.
  EXPECT_EQ(Style(62) & ES_PASSWORD, 0);
  EXPECT_NE(Style(64) & ES_PASSWORD, 0);
  ui.SetControlText(64, "secret");
  EXPECT_EQ(ui.GetControlText(64), "secret");
  // The masked field hands its text back in full through the services, while the edit itself
  // reports a non-zero password character for display.
  EXPECT_NE(SendMessageA(ui.ControlHandle(64), EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(UiControls, RichTextPaneIsReadOnlyAndWrapsAtItsWidth) {
  ASSERT_TRUE(ui.AddRichTextPane(11, 10, 10, 455, 225));
  std::string text;
  // 60 repetitions of 8 characters make 480 characters on one line, far wider than the 455-pixel
  // pane, so more than one line means the pane wraps.
  for (int i = 0; i < 60; ++i) text += "licence ";
  ui.SetControlText(11, text);
  EXPECT_EQ(ui.GetControlText(11), text);
  EXPECT_GT(SendMessageA(ui.ControlHandle(11), EM_GETLINECOUNT, 0, 0), 1);
  // Setting the empty string clears the pane, and it reads back empty.
  ui.SetControlText(11, "");
  EXPECT_EQ(ui.GetControlText(11), "");

  // The library came from the system folder.
  char system[MAX_PATH] = {}, loaded[MAX_PATH] = {};
  // Only the first lstrlenA(system) characters of the loaded path are compared, ignoring case, so
  // this checks that the path starts with the system folder.
  GetSystemDirectoryA(system, MAX_PATH);
  // Creating the rich text pane must already have loaded riched20.dll into the process.
  ASSERT_NE(GetModuleHandleA("riched20.dll"), nullptr);
  GetModuleFileNameA(GetModuleHandleA("riched20.dll"), loaded, MAX_PATH);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, loaded, lstrlenA(system), system, -1), CSTR_EQUAL)
      << loaded;
}

TEST_F(UiControls, HideDisableAndFocus) {
  ASSERT_TRUE(ui.AddPanel(31, 130, 0, 350, 300, 0));
  ASSERT_TRUE(ui.AddCheckBox(36, 10, 245, 330, 15, "Run"));
  ui.EndPanel();
  ASSERT_TRUE(ui.AddButton(6, 320, 307, 65, 22, "Next >"));
  ASSERT_TRUE(ui.AddTextField(19, 10, 55, 300, 20, "", 0));

  // Hiding panel 31 affects the child check box 36 only through its parent.
  ui.HideControl(31, true);
  EXPECT_TRUE(ui.IsControlHidden(31));
  EXPECT_FALSE(ui.IsControlHidden(36));  // its own flag stays
  EXPECT_TRUE(IsControlVisible(window, 36));
  EXPECT_FALSE(IsControlShown(window, 36));    // but its panel hides it
  ui.HideControl(31, false);
  EXPECT_TRUE(IsControlShown(window, 36));

  ui.DisableControl(6, true);
  EXPECT_TRUE(ui.IsControlDisabled(6));
  // IsControlEnabled reads the Win32 state, while IsControlDisabled above reads the services'
  // flag.
  EXPECT_FALSE(IsControlEnabled(window, 6));
  EXPECT_FALSE(ClickButton(window, 6));  // a user cannot press it
  ui.DisableControl(6, false);
  EXPECT_TRUE(IsControlEnabled(window, 6));

  ui.FocusControl(19);
  // GetFocus answers for the calling thread, which is the one that owns the window.
  EXPECT_EQ(GetFocus(), ui.ControlHandle(19));
}

TEST_F(UiControls, OptionsAreExclusiveWithinTheirRunInOneParent) {
  // Options 14 and 15 share panel 12 and form one run, 40 and 41 share the window and form
  // another, and label 50 breaks the window's run so that 51 stands alone.
  ASSERT_TRUE(ui.AddPanel(12, 0, 50, 480, 250, 0));
  ASSERT_TRUE(ui.AddOption(14, 10, 208, 200, 15, "Accept"));
  ASSERT_TRUE(ui.AddOption(15, 10, 227, 200, 15, "Decline"));
  ui.EndPanel();
  ASSERT_TRUE(ui.AddOption(40, 10, 295, 115, 15, "User"));
  ASSERT_TRUE(ui.AddOption(41, 125, 295, 115, 15, "All"));
  ASSERT_TRUE(ui.AddLabel(50, 0, 0, 10, 10, "", 0));
  ASSERT_TRUE(ui.AddOption(51, 10, 320, 115, 15, "Alone"));

  // Each of the three runs gets exactly one option set.
  ui.SetControlState(15, 1);
  ui.SetControlState(40, 1);
  ui.SetControlState(51, 1);
  EXPECT_EQ(ui.GetControlState(15), 1);
  // Setting 14 clears 15, its partner in the run, and nothing outside the run.
  ui.SetControlState(14, 1);
  EXPECT_EQ(ui.GetControlState(14), 1);
  EXPECT_EQ(ui.GetControlState(15), 0);
  EXPECT_EQ(ui.GetControlState(40), 1);  // another parent: untouched
  EXPECT_EQ(ui.GetControlState(51), 1);  // another run: untouched

  // A click selects and clears the group the same way.
  ASSERT_TRUE(ClickButton(window, 41));
  // The click is queued as one control event for 41.
  EXPECT_EQ(ui.PollEvent(), kEventControl);
  EXPECT_EQ(ui.EventControl(), 41);
  EXPECT_TRUE(IsChecked(window, 41));
  EXPECT_FALSE(IsChecked(window, 40));
  // Option 51 keeps its mark because it is in a different run from 41.
  EXPECT_EQ(ui.GetControlState(51), 1);

  // The keyboard's groups follow the same runs.
  EXPECT_NE(Style(14) & WS_GROUP, 0);
  EXPECT_EQ(Style(15) & WS_GROUP, 0);
  EXPECT_NE(Style(40) & WS_GROUP, 0);
  EXPECT_EQ(Style(41) & WS_GROUP, 0);
  EXPECT_NE(Style(51) & WS_GROUP, 0);
  // Setting an option to 0 clears it without setting another one.
  ui.SetControlState(41, 0);
  EXPECT_EQ(ui.GetControlState(41), 0);
}

TEST_F(UiControls, CheckBoxAndProgressStates) {
  ASSERT_TRUE(ui.AddCheckBox(25, 10, 225, 370, 15, "Desktop"));
  EXPECT_EQ(ui.GetControlState(25), 0);
  ui.SetControlState(25, 1);
  EXPECT_TRUE(IsChecked(window, 25));
  // A check changed through the driver is read back through the services.
  ASSERT_TRUE(SetCheck(window, 25, false));
  EXPECT_EQ(ui.GetControlState(25), 0);

  ASSERT_TRUE(ui.AddProgressBar(37, 10, 245, 330, 20, 0, 100));
  HWND bar = ui.ControlHandle(37);
  ui.SetControlState(37, 25);
  EXPECT_EQ(ui.GetControlState(37), 25);
  // The bar is not given the range 0 to 100; it runs over kProgressSteps, so 25 of 100 becomes a
  // quarter of its steps.
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), kProgressSteps / 4);
  // 6 << 32 is 25,769,803,776, far beyond a 32-bit position, so the services scale it to the bar's
  // steps.
  const int64_t total = int64_t{6} << 32;  // a package of 24 GiB
  // Replaces the maximum of 100 given at creation.
  ui.SetProgressMaximum(37, total);
  ui.SetControlState(37, total / 2);
  EXPECT_EQ(ui.GetControlState(37), total / 2);
  // Half of the 64-bit total still lands at half the steps, while GetControlState hands back the
  // full unscaled value.
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), kProgressSteps / 2);
}

TEST_F(UiControls, ListAndDropDownItems) {
  ASSERT_TRUE(ui.AddListBox(35, 10, 100, 330, 130));
  ASSERT_TRUE(ui.AddDropDownList(42, 5, 5, 130, 200));
  // The list box and the drop-down list are driven through the same calls and must give the same
  // results.
  for (int n : {35, 42}) {
    // -1 means no item is selected, which is how both kinds start.
    EXPECT_EQ(ui.GetControlState(n), -1);
    ASSERT_TRUE(ui.AddControlItem(n, -1, "b"));
    ASSERT_TRUE(ui.AddControlItem(n, -1, "d"));
    // Traced: -1 appends, giving b, d; position 0 inserts in front, giving a, b, d; position 2
    // inserts before d, giving a, b, c, d.
    ASSERT_TRUE(ui.AddControlItem(n, 0, "a"));
    ASSERT_TRUE(ui.AddControlItem(n, 2, "c"));
    ASSERT_TRUE(ui.AddControlItem(n, 99, "e"));  // beyond the end: appended
    EXPECT_EQ(ControlItems(window, n), (std::vector<std::string>{"a", "b", "c", "d", "e"})) << n;
    EXPECT_EQ(ui.CountControlItems(n), 5);
    ui.SetControlState(n, 1);
    // Replacing the text of item 1 changes b to B! without moving the selection off it.
    ui.SetControlItemText(n, 1, "B!");
    EXPECT_EQ(ui.ControlItemText(n, 1), "B!");
    EXPECT_EQ(ui.GetControlState(n), 1);  // the changed item stays selected
    // Items of flat lists have depth 0; position 5 is one past the last item, so it reports depth
    // -1 and empty text.
    EXPECT_EQ(ui.ControlItemDepth(n, 4), 0);
    EXPECT_EQ(ui.ControlItemDepth(n, 5), -1);
    EXPECT_EQ(ui.ControlItemText(n, 5), "");
    ui.SetControlState(n, -1);
    EXPECT_EQ(ui.GetControlState(n), -1);
    ui.ClearControlItems(n);
    EXPECT_EQ(ui.CountControlItems(n), 0);
  }
}

TEST_F(UiControls, TreeItemsHangByDepth) {
  ASSERT_TRUE(ui.AddTreeList(38, 10, 10, 230, 280));
  HWND tree = ui.ControlHandle(38);
  // Games, Games Extra, Chess (below Games Extra), then a jump of two levels.
  ASSERT_TRUE(ui.AddControlItem(38, -1, "Games", 0));
  ASSERT_TRUE(ui.AddControlItem(38, -1, "Games Extra", 0));
  ASSERT_TRUE(ui.AddControlItem(38, -1, "Chess", 1));
  ASSERT_TRUE(ui.AddControlItem(38, -1, "Deep", 3));
  EXPECT_EQ(ui.ControlItemDepth(38, 3), 2);  // held to one below Chess
  EXPECT_EQ(ControlItems(window, 38), (std::vector<std::string>{"Games", "Games Extra", "Chess", "Deep"}));

  // Selects the item at a position in display order, then finds the parent of the tree's caret
  // item and returns its text, or "-" for a root item.
  auto parentText = [&](int position) {
    SelectItem(window, 38, position);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    auto parent = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    if (parent == nullptr) return std::string("-");
    char text[64] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = parent;
    tv.pszText = text;
    // The text is cut to the 64-byte buffer, more than any item text used here needs.
    tv.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return std::string(text);
  };
  EXPECT_EQ(parentText(0), "-");
  // Chess, at depth 1, hangs under the item right before it at depth 0, which is Games Extra.
  EXPECT_EQ(parentText(2), "Games Extra");
  EXPECT_EQ(parentText(3), "Chess");

  // The tree's state is the display position of the selected item, so 2 is Chess.
  ui.SetControlState(38, 2);
  EXPECT_EQ(ui.GetControlState(38), 2);
  EXPECT_EQ(SelectedItem(window, 38), 2);
  ui.SetControlState(38, -1);
  EXPECT_EQ(ui.GetControlState(38), -1);
  ui.SetControlState(38, 4);  // no such item: nothing selected
  EXPECT_EQ(ui.GetControlState(38), -1);

  // An item put in the middle takes its place in the hierarchy.
  ASSERT_TRUE(ui.AddControlItem(38, 1, "Chess", 1));
  EXPECT_EQ(ControlItems(window, 38), (std::vector<std::string>{"Games", "Chess", "Games Extra", "Chess", "Deep"}));
  EXPECT_EQ(parentText(1), "Games");
  EXPECT_EQ(parentText(4), "Chess");
  // Renaming by position keeps the item at its place in the tree.
  ui.SetControlItemText(38, 4, "Deeper");
  EXPECT_EQ(ui.ControlItemText(38, 4), "Deeper");
  EXPECT_EQ(ControlItems(window, 38).back(), "Deeper");
  EXPECT_EQ(ui.CountControlItems(38), 5);
  ui.ClearControlItems(38);
  EXPECT_EQ(ui.CountControlItems(38), 0);
  EXPECT_TRUE(ControlItems(window, 38).empty());
}

TEST_F(UiControls, ReplacingANumberDestroysTheOldControlAndAPanelsContent) {
  ASSERT_TRUE(ui.AddPanel(16, 0, 50, 480, 250, kPanelSunken));
  ASSERT_TRUE(ui.AddTextField(19, 10, 55, 300, 20, "", 0));
  ui.EndPanel();
  HWND panel = ui.ControlHandle(16), field = ui.ControlHandle(19);
  // Reusing number 16 for a button destroys the panel together with field 19 inside it, so the
  // number 19 is freed as well.
  ASSERT_TRUE(ui.AddButton(16, 0, 0, 50, 20, "now a button"));
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_FALSE(IsWindow(field));
  EXPECT_FALSE(ui.IsControl(19));
  EXPECT_EQ(ControlText(window, 16), "now a button");
}

TEST_F(UiControls, FontsByNumber) {
  ASSERT_TRUE(ui.AddLabel(17, 10, 10, 415, 15, "Title", 0));
  ASSERT_TRUE(ui.AddButton(8, 325, 307, 80, 22, "Install"));
  HWND label = ui.ControlHandle(17);
  // A control that was never given a font gets the services' default font.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), ui.DefaultFont());

  // Font number 2 is Arial of size 8 in bold.
  ASSERT_TRUE(ui.LoadFont(2, "Arial", 8, true));
  ASSERT_TRUE(ui.LoadFont(6, "MS Sans Serif", 8, true));
  ui.SetControlFont(17, 2);
  ui.SetControlFont(8, 6);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), ui.FontHandle(2));
  LOGFONTA lf{};
  GetObjectA(ui.FontHandle(2), sizeof lf, &lf);
  // The negative height is a character height; size 8 gives 11 and size 9, further down, gives 12.
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);

  // Loading font 2 again hands the new font to the controls that use it.
  ASSERT_TRUE(ui.LoadFont(2, "Arial", 9, false));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), ui.FontHandle(2));
  GetObjectA(ui.FontHandle(2), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -12);
  ui.SetControlFont(17, 42);  // unknown: the default font
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), ui.DefaultFont());
}

// What a control's parent answers when the control asks for its colours.
struct ColourAnswer {
  // The brush the parent returned, whose colour BrushColour reads.
  HBRUSH brush;
  COLORREF text, background;
};
// Sends the parent the WM_CTLCOLORSTATIC that a static or check box sends before painting. The DC
// is first given the colours RGB(1, 2, 3) and RGB(4, 5, 6), so any colour the parent leaves alone
// is still seen in the answer.
ColourAnswer AskColours(HWND control) {
  HDC dc = GetDC(control);
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  ColourAnswer answer{brush, GetTextColor(dc), GetBkColor(dc)};
  ReleaseDC(control, dc);
  return answer;
}

// Reads the colour a solid brush was made with.
COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH lb{};
  GetObjectA(brush, sizeof lb, &lb);
  return lb.lbColor;
}

TEST_F(UiControls, BackgroundColoursOfLabelsAndPanels) {
  ASSERT_TRUE(ui.AddPanel(26, 130, 0, 350, 300, 0));
  ASSERT_TRUE(ui.AddLabel(27, 10, 10, 330, 60, "Welcome", kLabelCentre));
  ASSERT_TRUE(ui.AddCheckBox(36, 10, 245, 330, 15, "Run"));
  ui.EndPanel();
  ASSERT_TRUE(ui.AddLabel(50, 0, 310, 100, 15, "plain", 0));
  // The panel gets white and label 27 inside it gets its own colour; check box 36 has none and
  // label 50 sits outside the panel.
  ui.SetControlColour(26, kColourWhite);
  // As a COLORREF, 0x00FFEE holds red 0xEE, green 0xFF and blue 0.
  ui.SetControlColour(27, 0x00FFEE);

  ColourAnswer own = AskColours(ui.ControlHandle(27));
  EXPECT_EQ(own.background, 0x00FFEEu);
  EXPECT_EQ(BrushColour(own.brush), 0x00FFEEu);
  ColourAnswer inherited = AskColours(ui.ControlHandle(36));  // the panel's white
  EXPECT_EQ(inherited.background, kColourWhite);
  EXPECT_EQ(BrushColour(inherited.brush), kColourWhite);
  ColourAnswer plain = AskColours(ui.ControlHandle(50));
  // A label with no colour set anywhere above it gets the system button-face colour.
  EXPECT_EQ(plain.background, GetSysColor(COLOR_BTNFACE));

  // The panel paints itself in its colour.
  HWND panel = ui.ControlHandle(26);
  HDC dc = GetDC(panel);
  // Sending WM_ERASEBKGND with our own DC makes the panel fill its background at once; (5, 295)
  // lies inside the 350 x 300 panel near its lower left corner.
  SendMessageA(panel, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(GetPixel(dc, 5, 295), kColourWhite);
  ReleaseDC(panel, dc);
}

TEST_F(UiControls, LinkLabelHandCursorHoverColourAndClick) {
  ASSERT_TRUE(ui.AddLinkLabel(4, 10, 310, 240, 15, "www.example.com", 0x804000));
  HWND link = ui.ControlHandle(4);
  // SS_NOTIFY makes the static report clicks to its parent.
  EXPECT_NE(GetWindowLongA(link, GWL_STYLE) & SS_NOTIFY, 0);

  // Sends the WM_SETCURSOR that the system sends when the mouse moves over the client area, and
  // the link answers by setting the hand cursor.
  SendMessageA(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));

  // The link text is black unless the mouse is over it, when it takes the colour given at
  // creation, and it is black again after WM_MOUSELEAVE.
  EXPECT_EQ(AskColours(link).text, kColourBlack);
  ASSERT_TRUE(HoverControl(window, 4));
  EXPECT_EQ(AskColours(link).text, 0x804000u);
  SendMessageA(link, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(AskColours(link).text, kColourBlack);
  LOGFONTA lf{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(link, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  EXPECT_FALSE(lf.lfUnderline);

  // A click on the link is queued as a control event of window 1.
  ASSERT_TRUE(ClickLink(window, 4));
  EXPECT_EQ(ui.PollEvent(), kEventControl);
  EXPECT_EQ(ui.EventWindow(), 1);
  EXPECT_EQ(ui.EventControl(), 4);
}

// A 24-bit bitmap file of w x h pixels in one colour.
bool WriteBitmapFile(const std::string& path, int w, int h, COLORREF colour) {
  // Every row is rounded up to a multiple of 4 bytes: 130 pixels take 390 bytes, padded to 392.
  const int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  // 0x4D42 is the two letters "BM" as stored little-endian, the tag of a bitmap file.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * h);
  info.biSize = sizeof info;
  info.biWidth = w;
  // A positive height stores the rows from the bottom up, which does not matter for an image of
  // one colour.
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::vector<unsigned char> pixels(static_cast<size_t>(stride * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The pixels of a 24-bit bitmap are stored blue, green, red, and the padding bytes of each
      // row stay zero.
      pixels[static_cast<size_t>(y * stride + x * 3)] = GetBValue(colour);
      pixels[static_cast<size_t>(y * stride + x * 3 + 1)] = GetGValue(colour);
      pixels[static_cast<size_t>(y * stride + x * 3 + 2)] = GetRValue(colour);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  std::fwrite(pixels.data(), 1, pixels.size(), f);
  // A failing fclose, which may flush buffered data, makes the whole write count as failed.
  return std::fclose(f) == 0;
}

// A 32 x 32 icon file of 32 bits per pixel in one opaque colour.
bool WriteIconFile(const std::string& path, COLORREF colour) {
  const int size = 32;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = size;
  info.biHeight = size * 2;  // colour and mask
  info.biPlanes = 1;
  info.biBitCount = 32;
  // 32 x 32 x 4 gives 4,096 colour bytes, and 32 mask rows of 4 bytes give 128 mask bytes, so the
  // image takes 40 + 4,096 + 128 = 4,264 bytes.
  const DWORD colourBytes = size * size * 4, maskBytes = size * 4;  // mask rows padded to 4 bytes
  const DWORD imageBytes = sizeof info + colourBytes + maskBytes;
  unsigned char header[6 + 16] = {0, 0, 1, 0, 1, 0, size, size, 0, 0, 1, 0, 32, 0};
  memcpy(header + 14, &imageBytes, 4);
  // The image starts right after the 22 bytes of the directory.
  const DWORD offset = sizeof header;
  memcpy(header + 18, &offset, 4);
  std::vector<unsigned char> pixels(colourBytes);
  for (DWORD i = 0; i < colourBytes; i += 4) {
    pixels[i] = GetBValue(colour), pixels[i + 1] = GetGValue(colour), pixels[i + 2] = GetRValue(colour);
    pixels[i + 3] = 255;
  }
  // An all-zero AND mask leaves every pixel shown, and the alpha of 255 keeps each one opaque.
  std::vector<unsigned char> mask(maskBytes, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(header, sizeof header, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  std::fwrite(pixels.data(), 1, pixels.size(), f);
  std::fwrite(mask.data(), 1, mask.size(), f);
  return std::fclose(f) == 0;
}

std::string TempFile(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  // The process id in the name keeps two test processes running at once from sharing a file.
  return std::string(folder) + "qv_ui_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

TEST_F(UiControls, ImagesFromFilesAndIconsShownByNumber) {
  const std::string bmp = TempFile("splash.bmp"), ico = TempFile("header.ico"), bad = TempFile("broken.ico");
  ASSERT_TRUE(WriteBitmapFile(bmp, 130, 300, RGB(200, 10, 10)));
  ASSERT_TRUE(WriteIconFile(ico, RGB(10, 10, 200)));
  FILE* f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not an icon", f);
  std::fclose(f);

  ASSERT_TRUE(ui.AddImageBox(30, 0, 0, 130, 300, 0));
  // Image box 3 is bound to image 1 at creation, before that image exists.
  ASSERT_TRUE(ui.AddImageBox(3, 440, 9, 32, 32, 1));
  EXPECT_EQ(ui.GetControlState(3), 0);  // image 1 does not exist yet

  ASSERT_TRUE(ui.LoadImageFile(2, bmp));
  EXPECT_FALSE(ui.ImageIsIcon(2));
  ui.SetControlState(30, 2);
  EXPECT_EQ(ui.GetControlState(30), 2);
  ASSERT_TRUE(ui.SetImageFromIcon(1, UniqueIcon(CopyIcon(LoadIcon(nullptr, IDI_APPLICATION)))));
  // Once image 1 exists, box 3 reports it without being set again.
  EXPECT_EQ(ui.GetControlState(3), 1);
  ASSERT_TRUE(ui.LoadImageFile(1, ico));  // replaces the built-in icon
  EXPECT_TRUE(ui.ImageIsIcon(1));
  EXPECT_EQ(ui.GetControlState(3), 1);

  // The boxes draw the images.
  UpdateWindow(window);
  PumpMessagesFor(100);
  HDC dc = GetDC(window);
  EXPECT_EQ(GetPixel(dc, 60, 150), RGB(200, 10, 10));
  EXPECT_EQ(GetPixel(dc, 455, 25), RGB(10, 10, 200));
  ReleaseDC(window, dc);

  // A file that exists but does not load leaves the number empty.
  EXPECT_FALSE(ui.LoadImageFile(1, bad));
  EXPECT_FALSE(ui.IsImage(1));
  EXPECT_EQ(ui.GetControlState(3), 0);
  EXPECT_EQ(ui.ImageHandle(1), nullptr);
  EXPECT_FALSE(ui.LoadImageFile(4, TempFile("missing.bmp")));
  // Freeing image 2 leaves box 30, which showed it, at 0.
  ui.FreeImage(2);
  EXPECT_EQ(ui.GetControlState(30), 0);

  // The files are removed only when no earlier ASSERT ended the test.
  DeleteFileA(bmp.c_str());
  DeleteFileA(ico.c_str());
  DeleteFileA(bad.c_str());
}

TEST_F(UiControls, ImageOneFromTheProgramsIconResource) {
  // The test program has no icon resource: the number stays empty.
  EXPECT_FALSE(ui.LoadIconResource(1, GetModuleHandleA(nullptr), 1));
  EXPECT_FALSE(ui.IsImage(1));
  // The system's own icons come the same way from user32.
  EXPECT_TRUE(ui.LoadIconResource(1, nullptr, 32512));  // IDI_APPLICATION
  EXPECT_TRUE(ui.ImageIsIcon(1));
}

}  // namespace
}  // namespace qv
