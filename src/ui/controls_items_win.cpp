// The items of list boxes, drop-down lists and tree lists.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls_rules.h"
#include "ui/window_services_records_win.h"

namespace qv {

namespace {

using ControlRecord = Win32WindowServices::ControlRecord;

// Only these two kinds keep their items in the control alone; tree lists also keep them in the
// record's items.
bool IsListKind(ControlKind kind) { return kind == ControlKind::ListBox || kind == ControlKind::DropDownList; }

// The messages of the two list kinds that differ only in name.
struct ListMessages {
  UINT add, insert, remove, count, textLength, text, getSelection, setSelection, reset;
  // The failure result of the kind's messages, checked against in ControlItemText.
  LRESULT error;
};
const ListMessages kListBox{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_GETCOUNT, LB_GETTEXTLEN,
                            LB_GETTEXT,   LB_GETCURSEL,    LB_SETCURSEL,    LB_RESETCONTENT, LB_ERR};
const ListMessages kDropDown{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_GETCOUNT, CB_GETLBTEXTLEN,
                             CB_GETLBTEXT, CB_GETCURSEL,    CB_SETCURSEL,    CB_RESETCONTENT, CB_ERR};
// Every kind other than ListBox maps to the drop-down messages, so callers check IsListKind first.
const ListMessages& MessagesOf(ControlKind kind) { return kind == ControlKind::ListBox ? kListBox : kDropDown; }

int ListCount(const ControlRecord& c) {
  const LRESULT n = SendMessageA(c.hwnd.Get(), MessagesOf(c.kind).count, 0, 0);
  // An error result reads as an empty list.
  return n < 0 ? 0 : static_cast<int>(n);
}

HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, const std::string& text) {
  TVINSERTSTRUCTA insert{};
  // A null parent hangs the item at the top level, and every item goes after its siblings, so
  // inserting in list order keeps the display order.
  insert.hParent = parent != nullptr ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(text.c_str());
  // Null when the control rejects the item.
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::vector<int> DepthsOf(const ControlRecord& tree) {
  std::vector<int> depths;
  depths.reserve(tree.items.size());
  for (const TreeItem& item : tree.items) depths.push_back(item.depth);
  return depths;
}

}  // namespace

// Rebuilds the whole tree from the record's flat items: clears the control, holds every depth to
// its rule, writes the held depths back and inserts each item under its parent's handle. A parent
// always sits earlier in the list, so its handle exists by the time a child is inserted.
void ToolkitAccess::RebuildTree(S::ControlRecord& tree) {
  HWND hwnd = tree.hwnd.Get();
  // TVI_ROOT deletes every item of the control.
  SendMessageA(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  std::vector<int> depths = DepthsOf(tree);
  NormaliseTreeDepths(&depths);
  for (size_t i = 0; i < tree.items.size(); ++i) {
    tree.items[i].depth = depths[i];
    const int parent = TreeParentPosition(depths, static_cast<int>(i));
    tree.items[i].handle =
        InsertTreeItem(hwnd, parent >= 0 ? tree.items[static_cast<size_t>(parent)].handle : nullptr, tree.items[i].text);
  }
}

// Linear search; null, or a handle not in items, gives -1.
int ToolkitAccess::TreePosition(const S::ControlRecord& tree, HTREEITEM item) {
  if (item == nullptr) return -1;
  for (size_t i = 0; i < tree.items.size(); ++i) {
    if (tree.items[i].handle == item) return static_cast<int>(i);
  }
  return -1;
}

int Win32WindowServices::AddControlItem(int number, int position, const std::string& text, int depth) {
  ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr) return 0;
  HWND hwnd = c->hwnd.Get();
  if (IsListKind(c->kind)) {
    const ListMessages& m = MessagesOf(c->kind);
    const LPARAM textParam = reinterpret_cast<LPARAM>(text.c_str());
    // Positions below zero or past the end append: position 5 in a three-item list becomes an add.
    const LRESULT at = (position < 0 || position >= ListCount(*c))
                           ? SendMessageA(hwnd, m.add, 0, textParam)
                           : SendMessageA(hwnd, m.insert, static_cast<WPARAM>(position), textParam);
    // Failure results are negative, so a non-negative index means the item went in.
    return at >= 0 ? 1 : 0;
  }
  if (c->kind != ControlKind::TreeList) return 0;

  std::vector<int> depths = DepthsOf(*c);
  const bool append = position < 0 || static_cast<size_t>(position) >= c->items.size();
  const int at = append ? static_cast<int>(c->items.size()) : position;
  TreeItem item;
  // The depth is held against the item that will precede the new one, before the record changes.
  item.depth = AllowedTreeDepth(depths, at, depth);
  item.text = text;
  if (!append) {
    // In the middle: the items after it may hang elsewhere now; build anew.
    c->items.insert(c->items.begin() + at, item);
    ToolkitAccess::RebuildTree(*c);
    // The item stays in the record even when its tree item could not be made; the result only
    // reports that.
    return c->items[static_cast<size_t>(at)].handle != nullptr ? 1 : 0;
  }
  depths.push_back(item.depth);
  // The new item is last, so its parent is searched among all existing items: depths {0, 1} with
  // depth 3 hold to 2, parent position 1.
  const int parent = TreeParentPosition(depths, at);
  item.handle = InsertTreeItem(hwnd, parent >= 0 ? c->items[static_cast<size_t>(parent)].handle : nullptr, text);
  // On failure nothing is added, so items and the control keep the same count.
  if (item.handle == nullptr) return 0;
  c->items.push_back(std::move(item));
  return 1;
}

void Win32WindowServices::SetControlItemText(int number, int position, const std::string& text) {
  ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr || position < 0) return;
  HWND hwnd = c->hwnd.Get();
  if (IsListKind(c->kind)) {
    // Positions past the end change nothing.
    if (position >= ListCount(*c)) return;
    // The list controls cannot change an item's text: replace the item.
    const ListMessages& m = MessagesOf(c->kind);
    const LRESULT selected = SendMessageA(hwnd, m.getSelection, 0, 0);
    SendMessageA(hwnd, m.remove, static_cast<WPARAM>(position), 0);
    SendMessageA(hwnd, m.insert, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.c_str()));
    // Removing and inserting at the same position leaves every other index as it was, so only the
    // replaced item's selection needs restoring.
    if (selected == position) SendMessageA(hwnd, m.setSelection, static_cast<WPARAM>(position), 0);
    return;
  }
  if (c->kind != ControlKind::TreeList || static_cast<size_t>(position) >= c->items.size()) return;
  TreeItem& item = c->items[static_cast<size_t>(position)];
  // The record's copy is updated first, and the control is handed that copy's buffer.
  item.text = text;
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item.handle;
  tv.pszText = const_cast<char*>(item.text.c_str());
  SendMessageA(hwnd, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

std::string Win32WindowServices::ControlItemText(int number, int position) const {
  const ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr || position < 0) return std::string();
  if (IsListKind(c->kind)) {
    const ListMessages& m = MessagesOf(c->kind);
    const LRESULT length = SendMessageA(c->hwnd.Get(), m.textLength, static_cast<WPARAM>(position), 0);
    // Empty items and failed lookups both give an empty string.
    if (length == m.error || length <= 0) return std::string();
    // One more byte for the terminator the text message writes.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got =
        SendMessageA(c->hwnd.Get(), m.text, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&text[0]));
    // Keeps only the characters reported; an unexpected count gives an empty string.
    text.resize(got > 0 && got <= length ? static_cast<size_t>(got) : 0);
    return text;
  }
  if (c->kind == ControlKind::TreeList && static_cast<size_t>(position) < c->items.size()) {
    // Tree texts come from the record, which SetControlItemText keeps equal to the control's.
    return c->items[static_cast<size_t>(position)].text;
  }
  return std::string();
}

int Win32WindowServices::ControlItemDepth(int number, int position) const {
  const ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr || position < 0) return -1;
  // List items are flat: depth 0 for each existing item, -1 past the end.
  if (IsListKind(c->kind)) return position < ListCount(*c) ? 0 : -1;
  if (c->kind == ControlKind::TreeList && static_cast<size_t>(position) < c->items.size()) {
    return c->items[static_cast<size_t>(position)].depth;
  }
  return -1;
}

int Win32WindowServices::CountControlItems(int number) const {
  const ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr) return 0;
  if (IsListKind(c->kind)) return ListCount(*c);
  // The record's count, not the control's.
  if (c->kind == ControlKind::TreeList) return static_cast<int>(c->items.size());
  return 0;
}

void Win32WindowServices::ClearControlItems(int number) {
  ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr) return;
  if (IsListKind(c->kind)) {
    SendMessageA(c->hwnd.Get(), MessagesOf(c->kind).reset, 0, 0);
  } else if (c->kind == ControlKind::TreeList) {
    SendMessageA(c->hwnd.Get(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Both are cleared together so positions in items keep matching the control.
    c->items.clear();
  }
}

void Win32WindowServices::SetProgressMaximum(int number, int64_t maximum) {
  ControlRecord* c = ToolkitAccess::Control(*this, number);
  if (c == nullptr || c->kind != ControlKind::ProgressBar) return;
  c->progressMaximum = maximum;
  // Re-maps the stored value against the new maximum: value 50 of 0..200 moved to 0..100 goes from
  // step 2500 to 5000.
  SendMessageA(c->hwnd.Get(), PBM_SETPOS, ProgressStep(c->progressValue, c->progressMinimum, maximum), 0);
}

}  // namespace qv
