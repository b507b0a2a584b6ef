// The start-menu folder browser: the folder list in its modes, the sort rule,
// the tree items, FindTreeItem and TreeItemPath, and the browser's wait.
#include "ui/start_menu_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "setup/text_table.h"
#include "wizard_test_support.h"

namespace qv {
namespace {

using test::FakeWindowServices;

// Both end in a backslash, so ListFolder's prefix test and the relative folder names start right
// after it.
constexpr char kUser[] = "C:\\Users\\ann\\Programs\\";
constexpr char kAll[] = "C:\\ProgramData\\Programs\\";

// Folders given as paths ("C:\...\Games\Chess\"); files as paths without the
// trailing "\".
class FakeFolders : public StartMenuFolderSource {
 public:
  // An unknown code yields an empty string; tests erase a code to get that.
  std::map<int32_t, std::string> programs{{kUserProgramsCode, kUser}, {kAllUsersProgramsCode, kAll}};
  // A path ending in a backslash is a folder, any other is a file; parent folders need not be
  // listed.
  std::vector<std::string> paths;
  std::vector<std::string> listed;  // folders asked for, in order

  std::string ProgramsFolder(int32_t code) override {
    auto it = programs.find(code);
    return it == programs.end() ? std::string() : it->second;
  }
  // Returns the direct children of folder: the first part of each path below it, once, marked as a
  // folder when more of the path follows. When any path starts with folder, "." and ".." come
  // first, as in a directory listing; when none does, the list is empty, as for a missing folder.
  std::vector<Entry> ListFolder(const std::string& folder) override {
    listed.push_back(folder);
    std::vector<Entry> entries;
    bool exists = false;
    for (const std::string& p : paths) {
      if (p.rfind(folder, 0) != 0) continue;
      exists = true;
      const std::string rest = p.substr(folder.size());
      const size_t slash = rest.find('\\');
      // A path equal to folder shows that it exists but adds no entry.
      if (rest.empty()) continue;
      Entry e{rest.substr(0, slash), slash != std::string::npos};
      bool seen = false;
      for (const Entry& other : entries) seen = seen || other.name == e.name;
      if (!seen) entries.push_back(e);
    }
    if (exists) {
      entries.insert(entries.begin(), Entry{"..", true});
      entries.insert(entries.begin(), Entry{".", true});
    }
    return entries;
  }
};

TEST(FolderList, EveryFolderOnceRelativeToItsProgramsFolderInEachMode) {
  FakeFolders folders;
  folders.paths = {std::string(kUser) + "Games\\Chess\\", std::string(kUser) + "Games\\readme.txt",
                   std::string(kUser) + "Office\\", std::string(kUser) + "link.lnk",
                   std::string(kAll) + "Games\\", std::string(kAll) + "Tools\\Disk\\Defrag\\"};
  // Mode 0 scans nothing, 1 the user's folder, 2 the all-users folder and 3 both. Files never
  // appear, folders known only from a deeper path (Tools, Tools\Disk) do, and Games, which is in
  // both, appears once.
  EXPECT_EQ(FillFolderList(0, folders), std::vector<std::string>{});
  EXPECT_EQ(FillFolderList(1, folders), (std::vector<std::string>{"Games", "Games\\Chess", "Office"}));
  EXPECT_EQ(FillFolderList(2, folders), (std::vector<std::string>{"Games", "Tools", "Tools\\Disk", "Tools\\Disk\\Defrag"}));
  EXPECT_EQ(FillFolderList(3, folders), (std::vector<std::string>{"Games", "Games\\Chess", "Office", "Tools",
                                                                   "Tools\\Disk", "Tools\\Disk\\Defrag"}));
}

TEST(FolderList, AProgramsFolderThatTheSystemDoesNotNameIsNotScanned) {
  FakeFolders folders;
  folders.programs.erase(kUserProgramsCode);
  folders.paths = {"Games\\"};
  EXPECT_TRUE(FillFolderList(1, folders).empty());
  EXPECT_TRUE(folders.listed.empty());
}

TEST(FolderList, SortsWithoutRegardToCaseByByteValue) {
  std::vector<std::string> list = {"Games\\Chess", "games extra", "Games", "Zoo", "apps", "Games-2", "\xE9t\xE9",
                                   "Games1"};
  SortFolderList(list);
  // Letters compare without case and other bytes by value: space (0x20), '-' (0x2D), '1' (0x31)
  // and '\' (0x5C) put the Games variants in this order, and z (0x7A) comes before the byte 0xE9,
  // which counts as unsigned.
  EXPECT_EQ(list, (std::vector<std::string>{"apps", "Games", "games extra", "Games-2", "Games1", "Games\\Chess",
                                            "Zoo", "\xE9t\xE9"}));
}

class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest() {
    test::NoColours colours;
    BuildWizardWindow(ui, texts, "Demo", colours);
    // The user folder holds Games with Chess, Office and Tools, and the all-users folder only
    // Shared, so the tree shows which option is active.
    folders.paths = {std::string(kUser) + "Games\\Chess\\", std::string(kUser) + "Office\\",
                     std::string(kUser) + "Tools\\", std::string(kAll) + "Shared\\"};
  }
  // The tree as "depth:text" items, read just before `event` is delivered.
  FakeWindowServices::ScriptedEvent Reading(FakeWindowServices::ScriptedEvent event) {
    // The event's own hook is captured by value and runs after the snapshot, so selected is the
    // state before an Apply hook changes it.
    event.before = [this, inner = event.before](FakeWindowServices& f) {
      tree.clear();
      for (const auto& item : f.controls[kStartMenuTree].items) tree.push_back(std::to_string(item.depth) + ":" + item.text);
      selected = f.GetControlState(kStartMenuTree);
      if (inner) inner(f);
    };
    return event;
  }
  // -2 leaves the selection alone, because -1 is itself a state (nothing selected).
  FakeWindowServices::ScriptedEvent Apply(int select = -2) {
    return {kEventControl, kStartMenuBrowserWindow, kStartMenuApplyButton, kKindClicked,
            [select](FakeWindowServices& f) {
              if (select != -2) f.SetControlState(kStartMenuTree, select);
            }};
  }
  // Gives "path|programs folder" on Apply, or an empty string when nothing is chosen.
  std::string Browse() { return BrowseStartMenuFolder(ui, texts, folders); }

  FakeWindowServices ui;
  TextTable texts;
  FakeFolders folders;
  std::vector<std::string> tree;
  int64_t selected = -1;
};

TEST_F(BrowserTest, OpensWindowTwoOverTheWizardWithItsControls) {
  FakeWindowServices::Window window;
  std::map<int, FakeWindowServices::Control> controls;
  // The hook copies the window and controls 38 to 41 while the browser is still open.
  ui.script.push_back({kEventCloseRequest, kStartMenuBrowserWindow, 0, 0, [&](FakeWindowServices& f) {
                         window = f.windows[kStartMenuBrowserWindow];
                         for (int c : {38, 39, 40, 41}) controls[c] = f.controls[c];
                       }});
  EXPECT_EQ(Browse(), "");
  EXPECT_EQ(window.title, " " + texts.requester.browserTitle);
  EXPECT_EQ((std::vector<int>{window.width, window.height}), (std::vector<int>{250, 350}));
  EXPECT_EQ(window.flags, kWindowCloseBox | kWindowCentreOwner | kWindowHidden);
  EXPECT_EQ(window.owner, kWizardWindow);
  // The window is created with kWindowHidden but is shown by the time it waits.
  EXPECT_FALSE(window.hidden);
  struct Row {
    int number;
    const char* kind;
    int x, y, w, h;
    std::string text;
  } rows[] = {{39, "button", 85, 319, 80, 22, texts.buttons.apply},
              {38, "tree", 10, 10, 230, 280, ""},
              {40, "option", 10, 295, 115, 15, texts.requester.currentUserOption},
              {41, "option", 125, 295, 115, 15, texts.requester.allUsersOption}};
  for (const Row& r : rows) {
    const FakeWindowServices::Control& c = controls[r.number];
    EXPECT_EQ(c.kind, r.kind) << r.number;
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.w, c.h}), (std::vector<int>{r.x, r.y, r.w, r.h})) << r.number;
    EXPECT_EQ(c.text, r.text) << r.number;
    EXPECT_EQ(c.font, 0) << r.number;
  }
  EXPECT_EQ(controls[40].state, 1);
  // Closing returns nothing, closes only the browser and shows no message.
  EXPECT_EQ(ui.closedWindows, std::vector<int>{kStartMenuBrowserWindow});
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BrowserTest, PreselectsTheDeepestFolderThatTheFieldNames) {
  struct Case {
    const char* field;
    int64_t selected;
  } cases[] = {
      {"Games\\Chess\\", 1}, {"Games\\Chess", 1}, {"Games\\Missing\\", 0}, {"Games\\", 0},
      {"games\\", -1},       {"Chess\\", -1},     {"Office", 2},           {"", -1},
  };
  for (const Case& c : cases) {
    ui.SetControlText(kMenuDirField, c.field);
    ui.script.push_back(Reading({kEventCloseRequest, kStartMenuBrowserWindow, 0, 0, {}}));
    Browse();
    EXPECT_EQ(selected, c.selected) << c.field;
    EXPECT_EQ(ui.focused, kStartMenuTree);
  }
  EXPECT_EQ(tree, (std::vector<std::string>{"0:Games", "1:Chess", "0:Office", "0:Tools"}));
}

// "Games Extra" sorts between Games and Games\Chess in the folder list; in the
// tree Chess still hangs below Games, and picking it names Games\Chess.
TEST_F(BrowserTest, AFolderThatExtendsASiblingsNameDoesNotAdoptTheSiblingsSubfolders) {
  folders.paths = {std::string(kUser) + "Games\\Chess\\", std::string(kUser) + "Games Extra\\"};
  ui.script.push_back(Reading(Apply(1)));
  EXPECT_EQ(Browse(), std::string("Games\\Chess|") + kUser);
  // The sorted list is Games, Games Extra, Games\Chess, yet Chess is item 1, under Games, and
  // Games Extra is item 2.
  EXPECT_EQ(tree, (std::vector<std::string>{"0:Games", "1:Chess", "0:Games Extra"}));
  ui.script.push_back(Apply(2));
  EXPECT_EQ(Browse(), std::string("Games Extra|") + kUser);
  ui.SetControlText(kMenuDirField, "Games\\Chess\\");
  ui.script.push_back(Reading({kEventCloseRequest, kStartMenuBrowserWindow, 0, 0, {}}));
  Browse();
  // Preselection finds Chess at its tree position, item 1, not at its place in the sorted list.
  EXPECT_EQ(selected, 1);
}

TEST_F(BrowserTest, ApplyReturnsThePathAndTheProgramsFolderOfTheOption) {
  // Tools\Disk\Defrag exists only for all users, so it appears only after the switch.
  folders.paths.push_back(std::string(kAll) + "Tools\\Disk\\Defrag\\");
  ui.script.push_back(Apply(1));
  EXPECT_EQ(Browse(), std::string("Games\\Chess|") + kUser);

  // The hook checks the all-users option before the click is delivered, as a real click would.
  ui.script.push_back({kEventControl, kStartMenuBrowserWindow, kAllUsersOption, kKindClicked,
                       [](FakeWindowServices& f) { f.SetControlState(kAllUsersOption, 1); }});
  ui.script.push_back(Reading(Apply(3)));
  EXPECT_EQ(Browse(), std::string("Tools\\Disk\\Defrag|") + kAll);
  EXPECT_EQ(tree, (std::vector<std::string>{"0:Shared", "0:Tools", "1:Disk", "2:Defrag"}));
  EXPECT_EQ(selected, -1);  // nothing is selected after a switch
}

TEST_F(BrowserTest, ApplyWithoutASelectionReportsAndGivesNothing) {
  // A field that names no folder leaves nothing selected, so the first Apply finds no selection.
  ui.SetControlText(kMenuDirField, "Nowhere\\");
  ui.script.push_back(Apply());
  ui.script.push_back(Apply(0));  // not reached: the browser has closed
  EXPECT_EQ(Browse(), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, " " + texts.requester.startMenuErrorTitle);
  EXPECT_EQ(ui.messages[0].text, texts.requester.startMenuErrorMessage);
  EXPECT_EQ(ui.messages[0].flags, 0x10u);
  // The one event still queued shows that the browser returned after the message, at the first
  // Apply.
  EXPECT_EQ(ui.script.size(), 1u);
}

TEST_F(BrowserTest, OtherWindowsAndControlsAreIgnoredWhileItWaits) {
  ui.Close(kWizardWindow);
  ui.Click(kWizardWindow, kNextButton);
  // The browser takes the wizard's close and Next events without acting on them, and the wizard
  // window survives.
  ui.script.push_back(Apply(3));
  // Item 3 is Tools in the user's tree.
  EXPECT_EQ(Browse(), std::string("Tools|") + kUser);
  EXPECT_TRUE(ui.IsNumberedWindow(kWizardWindow));
}

TEST_F(BrowserTest, StartsWithTheCurrentUserEveryTime) {
  ui.script.push_back({kEventControl, kStartMenuBrowserWindow, kAllUsersOption, kKindClicked,
                       [](FakeWindowServices& f) { f.SetControlState(kAllUsersOption, 1); }});
  // The first browse switches to all users and is then closed.
  ui.Close(kStartMenuBrowserWindow);
  Browse();
  ui.script.push_back(Reading({kEventCloseRequest, kStartMenuBrowserWindow, 0, 0, {}}));
  Browse();
  // Games first, not Shared: the option is not kept between calls.
  EXPECT_EQ(tree.front(), "0:Games");
}

TEST_F(BrowserTest, NoWindowGivesNothingWithoutAMessage) {
  // When the window cannot be opened, the browser returns at once with no message box.
  ui.failOpenWindow = true;
  EXPECT_EQ(Browse(), "");
  EXPECT_TRUE(ui.messages.empty());
}

// Every item sits below the item of its parent folder, whatever the sorted
// list put between them, and its path is the folder it was made for.
TEST(TreeItems, EachFolderHangsBelowItsRealParent) {
  struct Case {
    std::vector<std::string> list;
    std::vector<std::string> tree;  // "depth:text", in tree order
  } cases[] = {
      {{"Games", "Games Extra", "Games\\Chess"}, {"0:Games", "1:Chess", "0:Games Extra"}},
      {{"Games", "Games Extra", "Games Extra\\Chess", "Games\\Chess"},
       {"0:Games", "1:Chess", "0:Games Extra", "1:Chess"}},
      {{"A", "A-1", "A-1\\X", "A.b", "A\\B", "A\\B 2", "A\\B\\C"},
       {"0:A", "1:B", "2:C", "1:B 2", "0:A-1", "1:X", "0:A.b"}},
      {{"a", "A b", "A\\c"}, {"0:a", "0:A b", "0:A\\c"}},       // case counts: "A" is not "a"
      {{"Top", "Top\\Deep\\Leaf"}, {"0:Top", "1:Deep\\Leaf"}},  // a folder missing in between
      {{"Games", "Games\\Chess"}, {"0:Games", "1:Chess"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    FakeWindowServices ui;
    // Controls need an open window, so window 2 is opened before the tree list.
    ui.OpenNumberedWindow(2, 0, 0, 250, 350, "", 0, 0);
    ui.AddTreeList(kStartMenuTree, 0, 0, 10, 10);
    // An item whose parent is missing or differs in case takes the rest of its path as text, as
    // with Deep\Leaf under Top and A\c at the top level.
    AddTreeItems(ui, kStartMenuTree, c.list);
    std::vector<std::string> tree;
    std::vector<std::string> paths;
    for (int i = 0; i < ui.CountControlItems(kStartMenuTree); ++i) {
      tree.push_back(std::to_string(ui.ControlItemDepth(kStartMenuTree, i)) + ":" +
                     ui.ControlItemText(kStartMenuTree, i));
      ui.SetControlState(kStartMenuTree, i);
      // Selecting each item and reading its path checks every item's path.
      paths.push_back(TreeItemPath(ui, kStartMenuTree));
    }
    const std::string context = testing::PrintToString(c.list);
    EXPECT_EQ(tree, c.tree) << context;
    // Every item's path is one of the listed folders, each once.
    std::vector<std::string> sortedPaths = paths;
    std::vector<std::string> sortedList = c.list;
    std::sort(sortedPaths.begin(), sortedPaths.end());
    std::sort(sortedList.begin(), sortedList.end());
    // Sorting both sides compares them as collections, because tree order differs from list order.
    EXPECT_EQ(sortedPaths, sortedList) << context;
  }
}

TEST(TreeItems, FindTreeItemAndTreeItemPathOnATree) {
  FakeWindowServices ui;
  ui.OpenNumberedWindow(2, 0, 0, 250, 350, "", 0, 0);
  // With no tree control, the lookup gives -1 and the path is empty.
  EXPECT_EQ(FindTreeItem(ui, kStartMenuTree, "Games"), -1);  // no tree
  EXPECT_EQ(TreeItemPath(ui, kStartMenuTree), "");
  ui.AddTreeList(kStartMenuTree, 0, 0, 10, 10);
  EXPECT_EQ(FindTreeItem(ui, kStartMenuTree, "Games"), -1);  // no items
  AddTreeItems(ui, kStartMenuTree, {"A", "A\\B", "A\\B\\C", "A\\D", "E", "E\\B"});
  struct Find {
    const char* path;
    int item;
  } finds[] = {{"A\\B\\C", 2}, {"A\\D", 3}, {"A\\B\\X", 1}, {"E\\B", 5}, {"B", -1}, {"A\\B\\C\\", 2}, {"a", -1}};
  // Lookups are case-sensitive and start at the top level; a trailing backslash is ignored, and
  // A\B\X falls back to its deepest existing folder A\B (item 1).
  for (const Find& f : finds) EXPECT_EQ(FindTreeItem(ui, kStartMenuTree, f.path), f.item) << f.path;
  const char* paths[] = {"A", "A\\B", "A\\B\\C", "A\\D", "E", "E\\B"};
  for (int i = 0; i < 6; ++i) {
    ui.SetControlState(kStartMenuTree, i);
    EXPECT_EQ(TreeItemPath(ui, kStartMenuTree), paths[i]);
  }
  // With nothing selected, the path is empty.
  ui.SetControlState(kStartMenuTree, -1);
  EXPECT_EQ(TreeItemPath(ui, kStartMenuTree), "");
}

}  // namespace
}  // namespace qv
