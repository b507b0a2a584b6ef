// Events of the window services under Wine: what a click, a close request and
// the focus of a text field put into the queue, and what stays out of it.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/window_services_win.h"
#include "window_driver.h"

namespace qv {
namespace {

using namespace qv::test;

// Each test starts with window 1 holding panel 16 with fields 19 and 22 and check box 24, buttons
// 6 and 7 outside the panel, and list 35 with two items.
class UiEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ui.OpenNumberedWindow(1, 0, 0, 480, 335, " Events", kWindowTitleBar | kWindowCentreScreen, 0));
    ASSERT_TRUE(ui.AddPanel(16, 0, 50, 480, 250, kPanelSunken));
    ASSERT_TRUE(ui.AddTextField(19, 10, 55, 300, 20, "", 0));
    ASSERT_TRUE(ui.AddTextField(22, 10, 140, 175, 20, "", 0));
    ASSERT_TRUE(ui.AddCheckBox(24, 10, 165, 370, 15, "No start menu"));
    ui.EndPanel();
    ASSERT_TRUE(ui.AddButton(6, 320, 307, 65, 22, "Next >"));
    ASSERT_TRUE(ui.AddButton(7, 415, 307, 60, 22, "Cancel"));
    ASSERT_TRUE(ui.AddListBox(35, 10, 10, 100, 40));
    ui.AddControlItem(35, -1, "one");
    ui.AddControlItem(35, -1, "two");
    window = ui.WindowHandle(1);
    // Drops whatever building the window queued, so each test starts with an empty queue.
    Drain();
  }
  void Drain() {
    while (ui.PollEvent() != kEventNone) {
    }
  }
  // An event code together with the description the services give of the last event.
  struct Seen {
    int code, window, control, kind;
  };
  // Blocks in WaitEvent, then reads the description at once, before a later event can replace it.
  Seen Wait() {
    const int code = ui.WaitEvent();
    return Seen{code, ui.EventWindow(), ui.EventControl(), ui.EventKind()};
  }

  Win32WindowServices ui{GetModuleHandleA(nullptr), 96};
  HWND window = nullptr;
};

TEST_F(UiEvents, AClickFromTheUserWhileWaiting) {
  bool clicked = false;
  // The script thread acts as the user while the main thread waits in WaitEvent.
  ScriptThread script([&] {
    HWND w = WaitForNumberedWindow(1);
    clicked = ClickButton(w, 6);
    if (!clicked) AbandonWindows();
  });
  const Seen e = Wait();
  // Joining before reading clicked makes the script thread's write visible and leaves no race on
  // it.
  script.Join();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(e.code, kEventControl);
  EXPECT_EQ(e.window, 1);
  EXPECT_EQ(e.control, 6);
  EXPECT_EQ(e.kind, kKindClicked);
}

TEST_F(UiEvents, ACloseRequestLeavesTheWindowOpen) {
  ScriptThread script([] { RequestClose(WaitForNumberedWindow(1)); });
  const Seen e = Wait();
  script.Join();
  EXPECT_EQ(e.code, kEventCloseRequest);
  EXPECT_EQ(e.window, 1);
  // A close request names the window and no control, and it leaves the window open and numbered.
  EXPECT_EQ(e.control, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(ui.IsNumberedWindow(1));
}

TEST_F(UiEvents, TextFieldsReportGainingAndLosingTheFocus) {
  // FocusControl itself queues a focus-gained event for the field.
  ui.FocusControl(19);
  Seen first{ui.PollEvent(), ui.EventWindow(), ui.EventControl(), ui.EventKind()};
  EXPECT_EQ(first.code, kEventControl);
  EXPECT_EQ(first.control, 19);
  EXPECT_EQ(first.kind, kKindFocusGained);

  bool moved = false;
  ScriptThread script([&] {
    moved = MoveFocus(WaitForNumberedWindow(1), 22);
    if (!moved) AbandonWindows();
  });
  // Moving the focus queues the loss for 19 before the gain for 22.
  const Seen lost = Wait();
  const Seen gained = Wait();
  script.Join();
  ASSERT_TRUE(moved);
  EXPECT_EQ(lost.code, kEventControl);
  EXPECT_EQ(lost.control, 19);
  EXPECT_EQ(lost.kind, kKindFocusLost);
  EXPECT_EQ(gained.control, 22);
  EXPECT_EQ(gained.kind, kKindFocusGained);
  EXPECT_EQ(gained.window, 1);
}

TEST_F(UiEvents, PollEventHandlesPendingMessagesAndReturnsZeroWhenIdle) {
  EXPECT_EQ(ui.PollEvent(), kEventNone);
  PostMessageA(ui.ControlHandle(24), BM_CLICK, 0, 0);
  PostMessageA(ui.ControlHandle(7), BM_CLICK, 0, 0);
  // PollEvent handles the posted clicks in the order they were posted and returns one event per
  // call; the check box is already set when its event comes.
  EXPECT_EQ(ui.PollEvent(), kEventControl);
  EXPECT_EQ(ui.EventControl(), 24);
  EXPECT_EQ(ui.GetControlState(24), 1);
  EXPECT_EQ(ui.PollEvent(), kEventControl);
  EXPECT_EQ(ui.EventControl(), 7);
  EXPECT_EQ(ui.PollEvent(), kEventNone);
  EXPECT_EQ(ui.EventControl(), 7);  // the last event stays described
}

TEST_F(UiEvents, OnlyTheUsersPicksOfListItemsAreEvents) {
  // A selection made through the services queues no event, while the one made through the driver
  // does.
  ui.SetControlState(35, 1);
  EXPECT_EQ(ui.PollEvent(), kEventNone);
  ASSERT_TRUE(SelectItem(window, 35, 0));
  EXPECT_EQ(ui.PollEvent(), kEventControl);
  EXPECT_EQ(ui.EventControl(), 35);
  EXPECT_EQ(ui.GetControlState(35), 0);
}

TEST_F(UiEvents, DialogKeyCommandsAreNotControlEvents) {
  // Enter and Escape send IDOK (1) and IDCANCEL (2) with some other control's
  // handle, or none; control numbers 1 and 2 must not answer to them.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ui.ControlHandle(6)));
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // A BN_CLICKED from panel 16 queues no event either.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(16, BN_CLICKED), reinterpret_cast<LPARAM>(ui.ControlHandle(16)));
  EXPECT_EQ(ui.PollEvent(), kEventNone);
}

TEST_F(UiEvents, TabMovesTheFocusThroughTheControls) {
  ui.FocusControl(19);
  Drain();
  // Posting Tab to field 19 and polling once moves the focus to field 22, the next control in
  // order.
  PostMessageA(ui.ControlHandle(19), WM_KEYDOWN, VK_TAB, 0);
  PostMessageA(ui.ControlHandle(19), WM_KEYUP, VK_TAB, 0);
  ui.PollEvent();
  EXPECT_EQ(GetFocus(), ui.ControlHandle(22));
}

TEST_F(UiEvents, EventsOfAClosedWindowAreDroppedAndNothingIsAwaitedWithoutWindows) {
  // Window 2 is owned by window 1; button 39 goes into window 2, and button 7 is in window 1.
  ASSERT_TRUE(ui.OpenNumberedWindow(2, 0, 0, 250, 350, " Browse", kWindowCloseBox | kWindowCentreOwner, 1));
  ASSERT_TRUE(ui.AddButton(39, 85, 319, 80, 22, "Apply"));
  SendMessageA(ui.ControlHandle(39), BM_CLICK, 0, 0);
  SendMessageA(ui.ControlHandle(7), BM_CLICK, 0, 0);
  // Closing window 2 drops its queued click on 39, while the click on 7 in window 1 stays.
  ui.CloseNumberedWindow(2);
  EXPECT_EQ(ui.PollEvent(), kEventControl);
  EXPECT_EQ(ui.EventControl(), 7);
  EXPECT_EQ(ui.PollEvent(), kEventNone);

  // With no window left open, WaitEvent has nothing to wait for.
  ui.CloseNumberedWindow(1);
  EXPECT_EQ(ui.WaitEvent(), kEventNone);  // returns at once
}

// Paints every static-drawn control of control 36 in a brush of its own.
struct CallbackState {
  // The control whose colour message the callback answers.
  HWND target = nullptr;
  // The brush lives as long as the state, so the handle handed back as the answer stays valid.
  UniqueBrush brush{CreateSolidBrush(RGB(0, 128, 0))};
  // Counts every message the callback is given, handled or not.
  int messages = 0;
};
// Returning true answers the message with *result; returning false leaves it to the services. Only
// WM_CTLCOLORSTATIC for the target is answered.
bool GreenCallback(void* context, HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* state = static_cast<CallbackState*>(context);
  ++state->messages;
  if (message != WM_CTLCOLORSTATIC || reinterpret_cast<HWND>(lParam) != state->target) return false;
  SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0, 128, 0));
  *result = reinterpret_cast<LRESULT>(state->brush.Get());
  return true;
}

TEST_F(UiEvents, TheWindowCallbackSeesMessagesFirst) {
  CallbackState state;
  state.target = ui.ControlHandle(24);  // inside panel 16
  // The callback keeps a pointer to state, a local, so it is removed before the test ends.
  ui.SetWindowCallback(&GreenCallback, &state);
  HDC dc = GetDC(state.target);
  // The message goes to panel 16, the parent of 24, so the callback also sees the messages of
  // panels.
  const LRESULT answer = SendMessageA(ui.ControlHandle(16), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(state.target));
  EXPECT_EQ(answer, reinterpret_cast<LRESULT>(state.brush.Get()));
  EXPECT_EQ(GetBkColor(dc), RGB(0, 128, 0));
  ReleaseDC(state.target, dc);
  EXPECT_GT(state.messages, 0);

  // What the callback leaves alone still becomes an event.
  SendMessageA(ui.ControlHandle(6), BM_CLICK, 0, 0);
  EXPECT_EQ(ui.PollEvent(), kEventControl);
  EXPECT_EQ(ui.EventControl(), 6);
  ui.SetWindowCallback(nullptr, nullptr);
}

}  // namespace
}  // namespace qv
