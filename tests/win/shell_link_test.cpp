// CreateShellLink on a real shell: each link is read back through the link
// object.
#include <windows.h>

#include <gtest/gtest.h>

#include "actions/shell_link.h"
#include "actions_test_support.h"

namespace qv {
namespace {

using test::ReadLink;

// Each test gets its own scratch folder, and the link target is a test program of the build. Link
// appends a file name straight onto the scratch path, so that path must already end in a
// backslash.
class ShellLinkTest : public ::testing::Test {
 protected:
  test::ScratchFolder scratch_;
  const std::string target_ = test::TestProgram("exit_with_code");
  std::string Link(const std::string& name) const { return scratch_.Path() + name; }
};

TEST_F(ShellLinkTest, StoresEveryProperty) {
  const std::string link = Link("All.lnk");
  const std::string icon = "C:\\windows\\system32\\shell32.dll";
  // The call reads back as: target, link file, working folder, arguments, show command,
  // description, hotkey, icon file, icon index. MAKEWORD puts the key 'Q' in the low byte and the
  // Control and Alt flags in the high byte.
  ASSERT_TRUE(CreateShellLink(target_, link, scratch_.Path(), "-a \"b c\"", SW_SHOWMAXIMIZED, "A comment",
                              MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT), icon, 3));
  const test::LinkInfo info = ReadLink(link);
  ASSERT_TRUE(info.loaded);
  EXPECT_EQ(info.target, target_);
  EXPECT_EQ(info.arguments, "-a \"b c\"");
  EXPECT_EQ(info.workingFolder, scratch_.Path());
  EXPECT_EQ(info.description, "A comment");
  EXPECT_EQ(info.iconFile, icon);
  EXPECT_EQ(info.iconIndex, 3);
  EXPECT_EQ(info.hotkey, MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT));
  // Wine's link object reads the show command back as 1 whatever the file
  // holds, so it is read from the file's header (ShowCommand at offset 60).
  const std::string bytes = test::ReadAll(link);
  // The ShowCommand field takes the four bytes from offset 60 to 64, so a shorter file has no
  // header to read. Only its low byte is compared, which holds SW_SHOWMAXIMIZED.
  ASSERT_GE(bytes.size(), 64u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[60]), SW_SHOWMAXIMIZED);
}

TEST_F(ShellLinkTest, IconOfTheTargetAndIndexMinusOne) {
  const struct {
    const char* name;
    int index;
    int stored;
  } cases[] = {{"Minus.lnk", -1, 0}, {"Two.lnk", 2, 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(CreateShellLink(target_, Link(c.name), "", "", SW_SHOWNORMAL, "", 0, kIconOfTarget, c.index));
    const test::LinkInfo info = ReadLink(Link(c.name));
    ASSERT_TRUE(info.loaded) << c.name;
    EXPECT_EQ(info.iconFile, target_) << c.name;
    EXPECT_EQ(info.iconIndex, c.stored) << c.name;
  }
}

TEST_F(ShellLinkTest, MissingFolderGivesNoLinkButResultOne) {
  const std::string link = Link("missing\\deeper\\Nowhere.lnk");
  // The folders on the way are not created. The call still reports success although no file
  // appears.
  EXPECT_TRUE(CreateShellLink(target_, link, "", "", SW_SHOWNORMAL, "", 0, kIconOfTarget, 0));
  EXPECT_FALSE(test::Exists(link));
}

// What the uninstaller reads to tell its own links from others: the target
// the link holds, also one that no longer exists, and nothing from a file
// that is no link.
TEST_F(ShellLinkTest, TargetIsReadBack) {
  const std::string here = scratch_.Path() + "Program.exe";
  const std::string gone = scratch_.Path() + "removed\\Program.exe";
  // A two-byte file is enough for this target to exist, unlike the one under "removed".
  ASSERT_TRUE(test::WriteAll(here, "MZ"));
  ASSERT_TRUE(CreateShellLink(here, Link("Here.lnk"), "", "", SW_SHOWNORMAL, "", 0, kIconOfTarget, 0));
  ASSERT_TRUE(CreateShellLink(gone, Link("Gone.lnk"), "", "", SW_SHOWNORMAL, "", 0, kIconOfTarget, 0));
  ASSERT_TRUE(test::WriteAll(Link("Text.lnk"), "not a link"));
  const struct {
    const char* link;
    std::string target;
  } cases[] = {
      {"Here.lnk", here},
      {"Gone.lnk", gone},
      {"Text.lnk", ""},
      {"Missing.lnk", ""},
  };
  // Both a file that is no link and a file that does not exist give an empty target.
  for (const auto& c : cases) EXPECT_EQ(ShellLinkTarget(Link(c.link)), c.target) << c.link;
}

TEST_F(ShellLinkTest, OverwritesAnExistingLink) {
  const std::string link = Link("Same.lnk");
  ASSERT_TRUE(CreateShellLink(target_, link, "", "first", SW_SHOWNORMAL, "", 0, kIconOfTarget, 0));
  // A second call on the same file replaces the first link rather than failing, as the read-back
  // arguments show.
  ASSERT_TRUE(CreateShellLink(target_, link, "", "second", SW_SHOWNORMAL, "", 0, kIconOfTarget, 0));
  EXPECT_EQ(ReadLink(link).arguments, "second");
}

TEST_F(ShellLinkTest, NameOutsideAsciiIsSavedInTheAnsiCodePage) {
  // The name holds bytes above 0x7F. Converting both it and the scratch path with CP_ACP and
  // checking the wide path shows the file on disk bears the name as the ANSI code page reads it.
  const std::string name = "Caf\xE9 \xC4nderung.lnk";
  ASSERT_TRUE(CreateShellLink(target_, Link(name), "", "", SW_SHOWNORMAL, "", 0, kIconOfTarget, 0));
  wchar_t expected[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, expected, MAX_PATH);
  wchar_t folder[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, scratch_.Path().c_str(), -1, folder, MAX_PATH);
  EXPECT_NE(GetFileAttributesW((std::wstring(folder) + expected).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(ReadLink(Link(name)).loaded);
}

TEST_F(ShellLinkTest, InternetAddressAsTarget) {
  const std::string link = Link("Web.lnk");
  // A URL target keeps the icon file and index it was given.
  ASSERT_TRUE(
      CreateShellLink("https://example.org/", link, "", "", SW_SHOWNORMAL, "", 0, "C:\\WINDOWS\\system32\\url.dll", 0));
  const test::LinkInfo info = ReadLink(link);
  ASSERT_TRUE(info.loaded);
  EXPECT_EQ(info.iconFile, "C:\\WINDOWS\\system32\\url.dll");
  EXPECT_EQ(info.iconIndex, 0);
}

}  // namespace
}  // namespace qv
