// Numbered windows of the window services under Wine: size, style, position,
// ownership and their release.
#include <gtest/gtest.h>

#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

// Each test gets a fresh toolkit object at 96 DPI, where requested sizes come out one to one, as
// the 140x55 client checks show.
class UiWindows : public ::testing::Test {
 protected:
  Win32WindowServices ui{GetModuleHandleA(nullptr), 96};
};

TEST_F(UiWindows, OpensWithTheClientSizeTitleAndStyleAsked) {
  // A title-bar-only window must lack the system menu, while a close box adds WS_SYSMENU; both
  // have a full caption.
  struct Case {
    int flags;
    bool sysMenu;
  } cases[] = {{kWindowTitleBar, false}, {kWindowCloseBox, true}};
  for (const Case& c : cases) {
    // Number 3 is opened in both rounds, so the second round also relies on reopening a number
    // replacing the window.
    ASSERT_TRUE(ui.OpenNumberedWindow(3, 0, 0, 140, 55, " Quorvel", c.flags | kWindowCentreScreen, 0));
    HWND hwnd = ui.WindowHandle(3);
    ASSERT_NE(hwnd, nullptr);
    // The client area, not the outer size, must equal the requested 140x55.
    EXPECT_EQ(ClientSize(hwnd).cx, 140);
    EXPECT_EQ(ClientSize(hwnd).cy, 55);
    EXPECT_EQ(WindowTitle(hwnd), " Quorvel");
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, true);
    EXPECT_EQ((style & WS_SYSMENU) != 0, c.sysMenu);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(FindNumberedWindow(3), hwnd);
    // Number and handle must map to each other both ways.
    EXPECT_EQ(ui.WindowNumberOf(hwnd), 3);
  }
}

TEST_F(UiWindows, HiddenUntilShownAndCentredOnTheScreen) {
  // kWindowHidden keeps the window invisible until ShowNumberedWindow(1, 0); mode 1 hides it again
  // below.
  ASSERT_TRUE(ui.OpenNumberedWindow(1, 0, 0, 480, 335, " Demo", kWindowTitleBar | kWindowCentreScreen | kWindowHidden, 0));
  HWND hwnd = ui.WindowHandle(1);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  ui.ShowNumberedWindow(1, 0);
  EXPECT_TRUE(IsWindowVisible(hwnd));

  RECT area{}, r{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(hwnd, &r);
  // Centring is measured on the work area, the screen without the taskbar, by comparing midpoints
  // within one pixel to allow for odd differences.
  EXPECT_NEAR((r.left + r.right) / 2, (area.left + area.right) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, (area.top + area.bottom) / 2, 1);

  ui.ShowNumberedWindow(1, 1);
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(UiWindows, CentresOnItsOwnerAndGoesBeforeIt) {
  // The last argument makes window 1 the owner of window 2, and kWindowCentreOwner centres window
  // 2 on window 1's outer rectangle.
  ASSERT_TRUE(ui.OpenNumberedWindow(1, 20, 30, 480, 335, "wizard", kWindowTitleBar, 0));
  ASSERT_TRUE(ui.OpenNumberedWindow(2, 0, 0, 250, 350, "browser", kWindowCloseBox | kWindowCentreOwner, 1));
  HWND wizard = ui.WindowHandle(1), browser = ui.WindowHandle(2);
  EXPECT_EQ(GetWindow(browser, GW_OWNER), wizard);
  RECT w{}, b{};
  GetWindowRect(wizard, &w);
  GetWindowRect(browser, &b);
  EXPECT_NEAR((w.left + w.right) / 2, (b.left + b.right) / 2, 1);
  EXPECT_NEAR((w.top + w.bottom) / 2, (b.top + b.bottom) / 2, 1);

  // Closing the owner takes the owned window along, and the toolkit knows it.
  ASSERT_TRUE(ui.AddButton(39, 85, 319, 80, 22, "Apply"));
  // The handle is taken now, because the toolkit must forget control 39 once the windows are
  // closed.
  HWND apply = ui.ControlHandle(39);
  ui.CloseNumberedWindow(1);
  EXPECT_FALSE(IsWindow(wizard));
  EXPECT_FALSE(IsWindow(browser));
  EXPECT_FALSE(IsWindow(apply));
  // Window 2 was never closed by its own number, yet the toolkit must have dropped it together
  // with control 39.
  EXPECT_FALSE(ui.IsNumberedWindow(2));
  EXPECT_FALSE(ui.IsControl(39));
}

TEST_F(UiWindows, ReopeningANumberReplacesTheWindowAndItsControls) {
  ASSERT_TRUE(ui.OpenNumberedWindow(4, 201, 130, 340, 236, "first", kWindowTitleBar, 0));
  ASSERT_TRUE(ui.AddButton(59, 100, 210, 60, 20, "Yes"));
  // Handles are kept to show that the old window and its button are destroyed, not merely
  // renumbered.
  HWND first = ui.WindowHandle(4), yes = ui.ControlHandle(59);
  ASSERT_TRUE(ui.OpenNumberedWindow(4, 201, 130, 340, 236, "second", kWindowTitleBar, 0));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(yes));
  EXPECT_FALSE(ui.IsControl(59));
  EXPECT_EQ(WindowTitle(ui.WindowHandle(4)), "second");
  // Its position is kept when it is not centred.
  RECT r{};
  GetWindowRect(ui.WindowHandle(4), &r);
  // 201,130 is the requested outer top-left corner, unscaled at 96 DPI.
  EXPECT_EQ(r.left, 201);
  EXPECT_EQ(r.top, 130);
}

TEST_F(UiWindows, ShutdownReleasesEverythingAndTheObjectWorksAgain) {
  ASSERT_TRUE(ui.OpenNumberedWindow(5, 0, 0, 260, 135, " Login", kWindowCloseBox | kWindowCentreScreen, 0));
  ASSERT_TRUE(ui.AddTextField(62, 115, 25, 120, 20, "", 0));
  ASSERT_TRUE(ui.LoadFont(1, "Arial", 8, false));
  ASSERT_TRUE(ui.SetImageFromIcon(1, UniqueIcon(CopyIcon(LoadIcon(nullptr, IDI_APPLICATION)))));
  HWND hwnd = ui.WindowHandle(5);
  // Shutdown must drop windows, controls, fonts and images alike while leaving the object usable,
  // as the final OpenNumberedWindow checks.
  ui.Shutdown();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(ui.IsNumberedWindow(5));
  EXPECT_FALSE(ui.IsControl(62));
  EXPECT_EQ(ui.FontHandle(1), nullptr);
  EXPECT_FALSE(ui.IsImage(1));
  EXPECT_TRUE(ui.OpenNumberedWindow(5, 0, 0, 260, 135, " Login", kWindowCloseBox, 0));
}

TEST_F(UiWindows, ControlsNeedAnOpenWindowAndAValidNumber) {
  EXPECT_FALSE(ui.AddButton(6, 0, 0, 10, 10, "x"));  // no window yet
  ASSERT_TRUE(ui.OpenNumberedWindow(1, 0, 0, 100, 100, "", kWindowTitleBar, 0));
  // Control numbers must be at least 1: both 0 and -3 are refused.
  EXPECT_FALSE(ui.AddButton(0, 0, 0, 10, 10, "x"));
  EXPECT_FALSE(ui.AddButton(-3, 0, 0, 10, 10, "x"));
  EXPECT_FALSE(ui.AddButton(70000, 0, 0, 10, 10, "x"));  // beyond the 16-bit identifier
  // Window number 0 is refused as well.
  EXPECT_FALSE(ui.OpenNumberedWindow(0, 0, 0, 100, 100, "", kWindowTitleBar, 0));
  // Window 2 was never opened, so it cannot be chosen to receive controls.
  EXPECT_FALSE(ui.UseWindowForControls(2));
}

// At 144 DPI every length is multiplied by 1.5, with halves rounded up: 480 gives 720 and 335
// gives 502.5, so 503.
TEST(UiDpi, ScalesLayoutAndFontsByTheDpi) {
  Win32WindowServices ui(GetModuleHandleA(nullptr), 144);
  ASSERT_TRUE(ui.OpenNumberedWindow(1, 0, 0, 480, 335, "", kWindowTitleBar, 0));
  EXPECT_EQ(ClientSize(ui.WindowHandle(1)).cx, 720);
  EXPECT_EQ(ClientSize(ui.WindowHandle(1)).cy, 503);  // 502.5
  ASSERT_TRUE(ui.AddPanel(16, 0, 50, 480, 250, 0));
  ASSERT_TRUE(ui.AddButton(20, 315, 55, 65, 20, "Change"));
  RECT r{};
  GetWindowRect(ui.ControlHandle(20), &r);
  // Panel 16 starts at y 50, yet the expected top is 55 scaled (82.5, so 83), meaning the button's
  // coordinates are taken within the panel.
  MapWindowPoints(nullptr, ui.ControlHandle(16), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 473);  // 472.5
  EXPECT_EQ(r.top, 83);    // 82.5
  // Width and height are scaled on their own: 65 gives 97.5, so 98, not 97, the difference of the
  // rounded edges 570 and 473.
  EXPECT_EQ(r.right - r.left, 98);
  EXPECT_EQ(r.bottom - r.top, 30);
  ASSERT_TRUE(ui.LoadFont(5, "Arial", 12, true));
  LOGFONTA lf{};
  GetObjectA(ui.FontHandle(5), sizeof lf, &lf);
  // 12 points at 144 DPI is 12 * 144 / 72 = 24 pixels; the negative height asks for the character
  // height rather than the cell height.
  EXPECT_EQ(lf.lfHeight, -24);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
}

}  // namespace
}  // namespace qv
