// Values from the builder's command line in the packed copy of setup.ini:
// the rewritten bytes keep everything else, and the installer's own reading
// of them gives the value set.
#include <gtest/gtest.h>

#include "package/extraction_rules.h"
#include "qvbuild/setup_overrides.h"

namespace qv::build {
namespace {

// Copies text to bytes and back one char per byte, so the UTF-8 and single-byte cases keep their
// exact bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SetupOverrides, RewrittenBytes) {
  // Has a comment line, CR LF ends, blanks around the equal sign and a lower-case key indented
  // with blanks, so the cases show what a rewrite keeps and what it writes anew.
  const char kIni[] = "; model\r\n[Info]\r\nTitel = Demo\r\n  version=1.0  \r\n[Task]\r\nDesktop = 1\r\n";
  struct {
    const char* what;
    const char* set;
    std::string before;
    std::string expected;
  } cases[] = {
      {"key rewritten in place, its spelling kept", "Info.Version=2.1", kIni,
       "; model\r\n[Info]\r\nTitel = Demo\r\n  version = 2.1\r\n[Task]\r\nDesktop = 1\r\n"},
      {"group named in another case", "info.titel=New", kIni,
       "; model\r\n[Info]\r\nTitel = New\r\n  version=1.0  \r\n[Task]\r\nDesktop = 1\r\n"},
      {"key added at the end of its group", "Info.GUID={X}", kIni,
       "; model\r\n[Info]\r\nTitel = Demo\r\n  version=1.0  \r\nGUID = {X}\r\n[Task]\r\nDesktop = 1\r\n"},
      {"key added to the last group", "Task.Reboot=1", kIni,
       "; model\r\n[Info]\r\nTitel = Demo\r\n  version=1.0  \r\n[Task]\r\nDesktop = 1\r\nReboot = 1\r\n"},
      {"group appended", "Settings.Split=1", kIni, std::string(kIni) + "[Settings]\r\nSplit = 1\r\n"},
      {"file without a last line end", "Task.Reboot=1", "[Task]\nDesktop = 1", "[Task]\nDesktop = 1\r\nReboot = 1\r\n"},
      {"empty file", "Info.Version=3", "", "[Info]\r\nVersion = 3\r\n"},
      {"empty value", "Info.Titel=", kIni,
       "; model\r\n[Info]\r\nTitel = \r\n  version=1.0  \r\n[Task]\r\nDesktop = 1\r\n"},
      {"the first of two keys, as the installer reads it", "Task.Desktop=0", "[Task]\r\nDesktop = 1\r\nDesktop = 2\r\n",
       "[Task]\r\nDesktop = 0\r\nDesktop = 2\r\n"},
      {"UTF-8 file keeps its mark and takes UTF-8", "Info.Titel=Caf\xC3\xA9", "\xEF\xBB\xBF[Info]\r\nTitel = X\r\n",
       "\xEF\xBB\xBF[Info]\r\nTitel = Caf\xC3\xA9\r\n"},
      {"single-byte file takes Windows-1252", "Info.Titel=Caf\xC3\xA9", "[Info]\r\nTitel = X\r\n",
       "[Info]\r\nTitel = Caf\xE9\r\n"},
  };
  for (const auto& c : cases) {
    SetupOverride set;
    std::string error;
    ASSERT_TRUE(ParseSetupOverride(c.set, &set, &error)) << c.what << ": " << error;
    const IniFileLines before(Bytes(c.before));
    std::vector<uint8_t> after;
    // A rewritten line keeps its leading blanks and key spelling but becomes key = value. An added
    // key goes after its group's last line, and an absent group is appended at the end, all with
    // CR LF. A missing last line end is added first.
    ASSERT_TRUE(ApplySetupOverrides(before, {set}, &after, &error)) << c.what << ": " << error;
    EXPECT_EQ(Text(after), c.expected) << c.what;
    // The installer's reading of the packed copy gives the value set (as
    // single-byte text).
    const IniFileLines packed(std::move(after));
    std::string reads;
    // The installer's reading gives single-byte text, so the UTF-8 value set is converted before
    // comparing. "(absent)" would show a key the reading did not find.
    ASSERT_TRUE(Utf8ToWindows1252(set.value, &reads));
    EXPECT_EQ(packed.Text(set.group.c_str(), set.key.c_str(), "(absent)"), reads) << c.what;
  }
}

// Overrides apply in their order, so the later of two for the same key decides the value.
TEST(SetupOverrides, SeveralInOrder) {
  std::vector<SetupOverride> sets(2);
  std::string error;
  ASSERT_TRUE(ParseSetupOverride("Info.Version=2", &sets[0], &error));
  ASSERT_TRUE(ParseSetupOverride("Info.Version=3", &sets[1], &error));
  const IniFileLines before(Bytes("[Info]\r\nVersion = 1\r\n"));
  std::vector<uint8_t> after;
  ASSERT_TRUE(ApplySetupOverrides(before, sets, &after, &error));
  EXPECT_EQ(Text(after), "[Info]\r\nVersion = 3\r\n");
}

TEST(SetupOverrides, RefusedTexts) {
  const char* refused[] = {
      "Info",           "Info=2", ".Version=2", "Info.=2", "InfoVersion=2.1", "Info.Ver=sion\nx", "[Info].Version=2",
      "Info.Ver;sion=2"};
  // Refused: no dot, an empty group or key, a line break in the value, brackets around the group,
  // and a semicolon in the key. Each error names the --set option.
  for (const char* text : refused) {
    SetupOverride set;
    std::string error;
    EXPECT_FALSE(ParseSetupOverride(text, &set, &error)) << text;
    EXPECT_NE(error.find("--set"), std::string::npos) << text;
  }
  SetupOverride set;
  std::string error;
  // Windows-1252 has no Greek letters.
  ASSERT_TRUE(ParseSetupOverride("Info.Titel=\xCE\xA9", &set, &error));
  std::vector<uint8_t> after;
  // Parsing accepts any UTF-8 value; the refusal comes only when it is applied to a single-byte
  // file.
  EXPECT_FALSE(ApplySetupOverrides(IniFileLines(Bytes("[Info]\r\n")), {set}, &after, &error));
  EXPECT_NE(error.find("cannot hold"), std::string::npos) << error;
}

}  // namespace
}  // namespace qv::build
