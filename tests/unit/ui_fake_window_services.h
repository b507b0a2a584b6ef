/*
 * Implements the WindowServices calls on plain maps and queues that a test fills before a run and
 * reads afterwards. Opening or selecting a window makes it the target of the Add* calls, and each
 * control is filed under that window and under the innermost panel begun with AddPanel. So a
 * window must be opened or selected before controls can be added, and closing a window drops all
 * of its controls. An event leaves the front of `script` only when the code under test asks for
 * one; its `before` hook runs first, and then the Event* getters report that event. Setters ignore
 * unknown window or control numbers, and getters read them back as empty, zero, false or -1.
 */
#pragma once
// A scripted stand-in for the window services: it keeps windows and controls
// as plain records, answers WaitEvent / PollEvent from a script of events, and
// ShowMessage / ChooseFolder from queues of answers. Tests of window logic
// (the language chooser, the page flow, the browser) drive it and then read
// the records.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/window_services.h"

namespace qv::test {

// Every override works only on the public records below, so a test can seed them before a run,
// change them from a `before` hook, and check them afterwards.
class FakeWindowServices : public WindowServices {
 public:
  // One entry of a list, drop-down or tree; AddControlItem stores a depth other than 0 only for
  // "tree" controls.
  struct Item {
    std::string text;
    int depth = 0;
  };
  // One record per control number. Adding the same number again replaces the whole record, even
  // when the new control is in another window.
  struct Control {
    std::string kind;  // "panel", "label", "button", ... (the Add* name without "Add")
    // The window that was current when the control was added; closing that window erases this
    // record.
    int window = 0;
    int parent = 0;    // panel number, 0 for the window
    int x = 0, y = 0, w = 0, h = 0;
    // Passed through by AddPanel, AddLabel, AddTextField and AddGroupFrame; the other Add* calls
    // store 0.
    int flags = 0;
    std::string text;
    // The meaning depends on the kind: the selected position for list kinds (-1 for none), the
    // minimum at creation for "progress", the image number for "image", and checked or unchecked
    // for check boxes and options.
    int64_t state = 0;
    bool hidden = false, disabled = false;
    int font = 0;
    // Set by SetControlColour, so that a colour value of 0 can be told apart from no colour at
    // all.
    bool coloured = false;
    Colour colour = 0;
    Colour hoverColour = 0;
    // Only AddProgressBar and SetProgressMaximum set these; SetControlState does not clamp the
    // state to them.
    int64_t minimum = 0, maximum = 0;
    std::vector<Item> items;
  };
  // `hidden` starts from the kWindowHidden flag given to OpenNumberedWindow, and `enabled` always
  // starts true.
  struct Window {
    int x = 0, y = 0, width = 0, height = 0;
    std::string title;
    int flags = 0, owner = 0;
    bool hidden = false, enabled = true;
  };
  // One scripted event; `before` runs just before it is delivered (a user's
  // action that goes with it, such as picking a list item).
  struct ScriptedEvent {
    // The defaults make a default-built event a click, which is also what the Event* getters
    // report before the first delivery.
    int code = kEventControl;
    int window = 0;
    int control = 0;
    int kind = kKindClicked;
    // May be empty. It runs after the event has left the script, so it can queue more events or
    // copy records as they stood just before the event arrived.
    std::function<void(FakeWindowServices&)> before;
  };
  // One entry per ShowMessage call, kept in call order.
  struct Message {
    std::string title, text;
    unsigned flags = 0;
  };

  // --- Script ---------------------------------------------------------------
  std::deque<ScriptedEvent> script;
  std::deque<int> messageAnswers;         // ShowMessage; kAnswerOk when empty
  std::deque<std::string> folderAnswers;  // ChooseFolder; "" when empty
  bool failOpenWindow = false;            // OpenNumberedWindow fails
  // --- Records ----------------------------------------------------------------
  std::map<int, Window> windows;
  std::map<int, Control> controls;
  std::vector<int> openedWindows;   // every OpenNumberedWindow, in order
  std::vector<int> closedWindows;   // every CloseNumberedWindow of an open window
  std::vector<Message> messages;
  std::vector<std::string> folderRequests;  // "title|initial"
  // The last number passed to FocusControl that had a control. It is not cleared when that control
  // is erased.
  int focused = 0;
  bool scriptExhausted = false;  // WaitEvent ran out of events (it returns kEventNone)

  // Queues a click at the back of the script with no `before` hook.
  void Click(int window, int control) { script.push_back(ScriptedEvent{kEventControl, window, control, kKindClicked, {}}); }
  // A close request carries control 0 and kind 0.
  void Close(int window) { script.push_back(ScriptedEvent{kEventCloseRequest, window, 0, 0, {}}); }
  // The pointer stays valid while other records are added, but not after this control is erased,
  // for example by closing its window.
  Control* Find(int number) {
    auto it = controls.find(number);
    return it == controls.end() ? nullptr : &it->second;
  }

  // --- Windows ------------------------------------------------------------------
  bool OpenNumberedWindow(int number, int x, int y, int w, int h, const std::string& title, int flags,
                          int owner) override {
    // Fails before any record changes, so nothing is added to openedWindows.
    if (failOpenWindow || number <= 0) return false;
    // Reopening a number first closes the old window, which erases its controls and adds the
    // number to closedWindows before it is recorded as opened again.
    CloseNumberedWindow(number);
    windows[number] = Window{x, y, w, h, title, flags, owner, (flags & kWindowHidden) != 0, true};
    openedWindows.push_back(number);
    // The new window becomes the target of the Add* calls, and no panel is open in it yet.
    current_ = number;
    panels_.clear();
    return true;
  }
  void ShowNumberedWindow(int number, bool hidden) override {
    if (windows.count(number)) windows[number].hidden = hidden;
  }
  // Closing a number that is not open records nothing, because erase returns 0.
  void CloseNumberedWindow(int number) override {
    if (!windows.erase(number)) return;
    closedWindows.push_back(number);
    // The erased controls stay in order_; OptionGroup skips them because it looks each number up.
    for (auto it = controls.begin(); it != controls.end();) {
      it = it->second.window == number ? controls.erase(it) : std::next(it);
    }
    // Until another window is opened or selected, every Add* call fails.
    if (current_ == number) current_ = 0;
  }
  bool IsNumberedWindow(int number) const override { return windows.count(number) != 0; }
  void SetWindowTitle(int number, const std::string& title) override {
    if (windows.count(number)) windows[number].title = title;
  }
  void EnableNumberedWindow(int number, bool enabled) override {
    if (windows.count(number)) windows[number].enabled = enabled;
  }
  // Also clears the panel stack, so a panel begun before a switch is not continued after switching
  // back.
  bool UseWindowForControls(int number) override {
    if (!windows.count(number)) return false;
    current_ = number;
    panels_.clear();
    return true;
  }

  // --- Controls -------------------------------------------------------------------
  bool AddPanel(int n, int x, int y, int w, int h, int flags) override {
    // The panel itself is filed under the enclosing parent; pushing it afterwards makes it the
    // parent of the controls added until EndPanel.
    if (!Add(n, "panel", x, y, w, h, flags, "")) return false;
    panels_.push_back(n);
    return true;
  }
  // Extra EndPanel calls do nothing once the stack is empty.
  void EndPanel() override {
    if (!panels_.empty()) panels_.pop_back();
  }
  bool AddLabel(int n, int x, int y, int w, int h, const std::string& t, int f) override {
    return Add(n, "label", x, y, w, h, f, t);
  }
  bool AddButton(int n, int x, int y, int w, int h, const std::string& t) override {
    return Add(n, "button", x, y, w, h, 0, t);
  }
  bool AddCheckBox(int n, int x, int y, int w, int h, const std::string& t) override {
    return Add(n, "checkbox", x, y, w, h, 0, t);
  }
  bool AddOption(int n, int x, int y, int w, int h, const std::string& t) override {
    return Add(n, "option", x, y, w, h, 0, t);
  }
  bool AddTextField(int n, int x, int y, int w, int h, const std::string& t, int f) override {
    return Add(n, "textfield", x, y, w, h, f, t);
  }
  // The three list kinds start with state -1, meaning nothing is selected.
  bool AddRichTextPane(int n, int x, int y, int w, int h) override { return Add(n, "richtext", x, y, w, h, 0, ""); }
  bool AddListBox(int n, int x, int y, int w, int h) override { return Add(n, "listbox", x, y, w, h, 0, "", -1); }
  bool AddDropDownList(int n, int x, int y, int w, int h) override { return Add(n, "dropdown", x, y, w, h, 0, "", -1); }
  bool AddTreeList(int n, int x, int y, int w, int h) override { return Add(n, "tree", x, y, w, h, 0, "", -1); }
  // The progress state starts at the minimum, so a bar made with 0..100 starts at 0.
  bool AddProgressBar(int n, int x, int y, int w, int h, int64_t mn, int64_t mx) override {
    if (!Add(n, "progress", x, y, w, h, 0, "", mn)) return false;
    controls[n].minimum = mn;
    controls[n].maximum = mx;
    return true;
  }
  bool AddImageBox(int n, int x, int y, int w, int h, int image) override {
    return Add(n, "image", x, y, w, h, 0, "", image);
  }
  bool AddLinkLabel(int n, int x, int y, int w, int h, const std::string& t, Colour hover) override {
    if (!Add(n, "link", x, y, w, h, 0, t)) return false;
    controls[n].hoverColour = hover;
    return true;
  }
  bool AddGroupFrame(int n, int x, int y, int w, int h, const std::string& t, int f) override {
    return Add(n, "frame", x, y, w, h, f, t);
  }

  void SetControlText(int n, const std::string& t) override {
    if (Control* c = Find(n)) c->text = t;
  }
  std::string GetControlText(int n) const override {
    auto it = controls.find(n);
    return it == controls.end() ? std::string() : it->second.text;
  }
  void SetControlState(int n, int64_t s) override {
    Control* c = Find(n);
    if (c == nullptr) return;
    // Turning an option on first sets every option in its group to 0, including itself, and the
    // line at the end then sets this one, so only one option of a run stays on.
    if (c->kind == "option" && s != 0) {
      for (int other : OptionGroup(n)) controls[other].state = 0;
    }
    // A position outside the items becomes -1. With three items, positions 3 and -5 both leave
    // nothing selected, and so does any position on a list that has no items yet.
    if ((c->kind == "listbox" || c->kind == "dropdown" || c->kind == "tree") &&
        (s < 0 || s >= static_cast<int64_t>(c->items.size()))) {
      s = -1;
    }
    c->state = s;
  }
  int64_t GetControlState(int n) const override {
    auto it = controls.find(n);
    return it == controls.end() ? 0 : it->second.state;
  }
  void HideControl(int n, bool hidden) override {
    if (Control* c = Find(n)) c->hidden = hidden;
  }
  void DisableControl(int n, bool disabled) override {
    if (Control* c = Find(n)) c->disabled = disabled;
  }
  bool IsControlHidden(int n) const override {
    auto it = controls.find(n);
    return it != controls.end() && it->second.hidden;
  }
  bool IsControlDisabled(int n) const override {
    auto it = controls.find(n);
    return it != controls.end() && it->second.disabled;
  }
  void FocusControl(int n) override {
    if (controls.count(n)) focused = n;
  }
  bool IsControl(int n) const override { return controls.count(n) != 0; }
  int ControlWindow(int n) const override {
    auto it = controls.find(n);
    return it == controls.end() ? 0 : it->second.window;
  }

  // Returns 0 only when the control is missing. A negative position, or one at or past the end,
  // appends: with two items, position 5 adds a third item, while position 0 inserts at the front.
  // The selected position is not moved by an insert.
  int AddControlItem(int n, int position, const std::string& text, int depth) override {
    Control* c = Find(n);
    if (c == nullptr) return 0;
    Item item{text, c->kind == "tree" ? depth : 0};
    if (position < 0 || position >= static_cast<int>(c->items.size())) {
      c->items.push_back(item);
    } else {
      c->items.insert(c->items.begin() + position, item);
    }
    return 1;
  }
  void SetControlItemText(int n, int position, const std::string& text) override {
    Control* c = Find(n);
    if (c != nullptr && position >= 0 && position < static_cast<int>(c->items.size())) c->items[position].text = text;
  }
  // Out-of-range positions read as "" here and as -1 for the depth below.
  std::string ControlItemText(int n, int position) const override {
    auto it = controls.find(n);
    if (it == controls.end() || position < 0 || position >= static_cast<int>(it->second.items.size())) return "";
    return it->second.items[position].text;
  }
  int ControlItemDepth(int n, int position) const override {
    auto it = controls.find(n);
    if (it == controls.end() || position < 0 || position >= static_cast<int>(it->second.items.size())) return -1;
    return it->second.items[position].depth;
  }
  int CountControlItems(int n) const override {
    auto it = controls.find(n);
    return it == controls.end() ? 0 : static_cast<int>(it->second.items.size());
  }
  // Clearing also resets the state to -1 whatever the kind is, so a cleared check box reads -1.
  void ClearControlItems(int n) override {
    if (Control* c = Find(n)) {
      c->items.clear();
      c->state = -1;
    }
  }
  void SetProgressMaximum(int n, int64_t maximum) override {
    if (Control* c = Find(n)) c->maximum = maximum;
  }

  // Always succeeds and keeps only the number; the name, size and flag are ignored.
  bool LoadFont(int number, const std::string&, int, bool) override {
    fonts_.push_back(number);
    return true;
  }
  // The font number is stored without checking that it was loaded.
  void SetControlFont(int control, int font) override {
    if (Control* c = Find(control)) c->font = font;
  }
  void SetControlColour(int control, Colour background) override {
    if (Control* c = Find(control)) {
      c->coloured = true;
      c->colour = background;
    }
  }

  // Always succeeds without touching the file; loading the same number again replaces the stored
  // path.
  bool LoadImageFile(int number, const std::string& path) override {
    images[number] = path;
    return true;
  }
  bool IsImage(int number) const override { return images.count(number) != 0; }
  void FreeImage(int number) override { images.erase(number); }
  std::map<int, std::string> images;  // number -> path

  // Every call is recorded, even when no scripted answer is left.
  int ShowMessage(const std::string& title, const std::string& text, unsigned flags) override {
    messages.push_back(Message{title, text, flags});
    if (messageAnswers.empty()) return kAnswerOk;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  // The title and initial folder are joined with "|", so a call ("Pick", "C:\\") is recorded as
  // "Pick|C:\\".
  std::string ChooseFolder(const std::string& title, const std::string& initial) override {
    folderRequests.push_back(title + "|" + initial);
    if (folderAnswers.empty()) return "";
    std::string answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
  }

  // Instead of blocking on an empty script, it flags the exhaustion and returns kEventNone, so a
  // waiting loop ends and a test can see that it asked for more than was scripted.
  int WaitEvent() override {
    if (script.empty()) {
      scriptExhausted = true;
      return kEventNone;
    }
    return Deliver();
  }
  // An empty script does not set scriptExhausted here, so a polling loop can drain the script
  // without looking as if it waited too long.
  int PollEvent() override { return script.empty() ? kEventNone : Deliver(); }
  // These report the last delivered event, which does not change until the next delivery.
  int EventWindow() const override { return last_.window; }
  int EventControl() const override { return last_.control; }
  int EventKind() const override { return last_.kind; }

 private:
  // Fails when no window is current (before the first open, or after the current window closed)
  // and for non-positive numbers.
  bool Add(int n, const char* kind, int x, int y, int w, int h, int flags, const std::string& text, int64_t state = 0) {
    if (current_ == 0 || n <= 0) return false;
    Control c;
    c.kind = kind;
    c.window = current_;
    c.parent = panels_.empty() ? 0 : panels_.back();
    c.x = x, c.y = y, c.w = w, c.h = h;
    c.flags = flags;
    c.text = text;
    c.state = state;
    // Each call appends to order_, even when it replaces an existing number.
    controls[n] = c;
    order_.push_back(n);
    return true;
  }
  // Options created one after another in one parent.
  std::vector<int> OptionGroup(int n) const {
    std::vector<int> run;
    bool found = false;
    // at() relies on the caller having found `n` first, as SetControlState does.
    const Control& self = controls.at(n);
    for (int number : order_) {
      auto it = controls.find(number);
      if (it == controls.end() || it->second.window != self.window || it->second.parent != self.parent) continue;
      if (it->second.kind != "option") {
        if (found) break;
        run.clear();
        continue;
      }
      run.push_back(number);
      if (number == n) found = true;
    }
    return run;
  }
  // The event is removed before its hook runs, so the hook can push events to the front without
  // meeting itself. `last_` is set only after the hook, so during the hook the getters still
  // report the previous event.
  int Deliver() {
    ScriptedEvent e = script.front();
    script.pop_front();
    if (e.before) e.before(*this);
    last_ = e;
    return e.code;
  }

  // 0 means no window takes new controls.
  int current_ = 0;
  // The panels begun and not yet ended in the current window, innermost last.
  std::vector<int> panels_;
  // Every successful Add in order, including numbers that were later erased or replaced.
  std::vector<int> order_;
  std::vector<int> fonts_;
  ScriptedEvent last_;
};

}  // namespace qv::test
