// The text rules of extraction: safe entry names, the keep list, folder parts,
// the split package's path and the Windows-1252 names.
#include <gtest/gtest.h>

#include <string>

#include "package/extraction_rules.h"

namespace qv {
namespace {

// Each name is checked by IsSafeEntryName alone. Either separator works between parts, and a
// trailing separator marks a folder. A dot inside a part is allowed, but a part that is empty or
// made only of dots and blanks is refused. Rooted, drive-relative and stream-marked names are
// refused, as are parts that end in a dot or blank, device names and reserved characters.
TEST(ExtractionRules, SafeEntryNames) {
  struct Case {
    const char* name;
    bool safe;
  };
  // The last five safe cases show that a device word counts only as a whole stem before the first
  // dot. "console", "COM10", "con_notes" and a device word used as an extension ("my.con") pass,
  // while "Nul.tar.gz" fails.
  const Case cases[] = {
      {"readme.txt", true},
      {"docs\\readme.txt", true},
      {"docs/readme.txt", true},
      {"docs\\", true},
      {"a\\b\\c\\", true},
      {"file..txt", true},
      {"..file", true},
      {".profile", true},
      {"", false},
      {"..", false},
      {"..\\evil.txt", false},
      {"../evil.txt", false},
      {"docs\\..\\..\\evil.txt", false},
      {"docs\\..", false},
      {".\\a.txt", false},
      {"...\\a.txt", false},
      {".. \\a.txt", false},
      {" .\\a.txt", false},
      {"\\evil.txt", false},
      {"/etc/passwd", false},
      {"\\\\server\\share\\evil.txt", false},
      {"C:\\Windows\\evil.dll", false},
      {"C:evil.txt", false},
      {"readme.txt:stream", false},
      {"docs\\\\a.txt", false},
      // Names that Windows turns into another file or a device.
      {"readme.txt.", false},
      {"readme.txt ", false},
      {"docs.\\readme.txt", false},
      {"docs \\readme.txt", false},
      {"CON", false},
      {"con.txt", false},
      {"docs\\nul", false},
      {"Nul.tar.gz", false},
      {"COM1\\readme.txt", false},
      {"a\\b\\lpt9.log", false},
      {"aux\\", false},
      {"CONOUT$", false},
      {"a?.txt", false},
      {"a*.txt", false},
      {"a<b>.txt", false},
      {"say \"hi\".txt", false},
      {"a|b.txt", false},
      {"tab\there.txt", false},
      {"console.txt", true},
      {"COM10", true},
      {"LPT", true},
      {"docs\\con_notes.txt", true},
      {"my.con", true},
  };
  // Streaming the name shows which row of the table failed, since every row runs in this one loop.
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

// IsWindowsDeviceName judges one part: the stem before the first dot, trailing blanks ignored as
// in "NUL .log", compared with the reserved words without regard to letter case. COM and LPT need
// exactly one more character, a digit 0 to 9 or one of the high bytes listed here, so "COM10" and
// "COMA" fail. An empty stem such as ".con" is no device.
TEST(ExtractionRules, DeviceNames) {
  struct Case {
    const char* part;
    bool device;
  };
  const Case cases[] = {
      {"CON", true},       {"con", true},       {"cOn.txt", true},    {"NUL .log", true},
      {"prn", true},       {"AUX.a.b", true},   {"conin$", true},     {"CONOUT$.x", true},
      {"COM0", true},      {"com9.txt", true},  {"LPT1", true},       {"lpt5.dat", true},
      {"COM\xB9", true},  {"LPT\xB2.txt", true}, {"com\xB3", true},
      {"COM\xB4", false}, {"COM10", false},    {"COMA", false},      {"CONSOLE", false},
      {"NULL", false},     {"xCON", false},     {".con", false},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWindowsDeviceName(c.part), c.device) << c.part;
  // Every refused part is refused with a reason; good parts have none.
  EXPECT_EQ(EntryNamePartProblem("readme.txt"), "");
  EXPECT_NE(EntryNamePartProblem("con.txt"), "");
  EXPECT_NE(EntryNamePartProblem("a:b"), "");
  EXPECT_NE(EntryNamePartProblem(""), "");
  // The explicit length of 3 keeps the zero byte inside the std::string; built from the plain
  // literal, the text would stop at it and be just "a".
  EXPECT_NE(EntryNamePartProblem(std::string("a\0b", 3)), "");
}

// The cases show a whole path of at most 259 characters and a folder part of at most 247
// characters without its trailing separator. An empty path and a bare drive root both pass.
TEST(ExtractionRules, WindowsPathLimits) {
  const std::string folder = "C:\\Target\\";
  // Lengths measured without the trailing separator.
  auto file = [&](size_t length) { return folder + std::string(length - folder.size(), 'f'); };
  // deepFolder(length) has length characters before its trailing separator, so deepFolder(247) is
  // 248 long and its folder counts as 247.
  auto deepFolder = [&](size_t length) { return folder + std::string(length - folder.size(), 'd') + "\\"; };
  struct Case {
    std::string path;
    bool fits;
  };
  // substr(0, 248) drops the separator, so the folder is 248 and the whole path only 255; that is
  // under 259, so only the folder limit refuses it.
  const Case cases[] = {
      {file(259), true},
      {file(260), false},
      {file(1000), false},
      {deepFolder(247), true},
      {deepFolder(248), false},
      {deepFolder(247) + "x.txt", true},
      {deepFolder(248).substr(0, 248) + "\\x.txt", false},  // its folder is too long
      {deepFolder(240) + std::string(18, 'x'), true},         // 259 in all
      {deepFolder(240) + std::string(19, 'x'), false},
      {"", true},
      {"C:\\", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsWindowsPathLimits(c.path), c.fits) << c.path.size() << ": " << c.path;
  }
}

// EntryExtension takes the text after the last dot of the last part, where either separator ends a
// part. A dot in a folder name, or a dot at the very end, gives no extension.
TEST(ExtractionRules, Extensions) {
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"setup.ini", "ini"},   {"docs\\setup.ini", "ini"}, {"my.docs\\readme", ""},
      {"my.docs/readme", ""}, {"a\\b/c.tar.gz", "gz"},    {"noext", ""},
      {"trailing.", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryExtension(c.name), c.extension) << c.name;
}

// CountKeepItems counts the "|" signs, except that a list with no "|" is one item and the empty
// list none. KeepListProtects compares the entry's exact extension with the counted items only, so
// in "ini|dat" the "dat" after the single "|" never protects anything.
TEST(ExtractionRules, KeepList) {
  struct Case {
    const char* keepList;
    const char* name;
    int count;
    bool protects;
  };
  const Case cases[] = {
      {"", "a.ini", 0, false},
      {"ini|", "a.ini", 1, true},
      {"ini|", "sub\\a.ini", 1, true},
      {"ini|", "a.INI", 1, false},        // exact, case-sensitive
      {"ini|dat", "a.dat", 1, false},     // one "|": one item
      {"ini|dat", "a.ini", 1, true},
      {"ini|dat|", "a.dat", 2, true},
      {"ini", "a.ini", 1, true},          // no "|" at all: one item
      {"ini", "a.inix", 1, false},
      {"cfg|ini|dat|", "x\\y\\z.dat", 3, true},
      {"ini|", "a.ini.bak", 1, false},
      {"ini|", "folder.ini\\file", 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountKeepItems(c.keepList), c.count) << c.keepList;
    EXPECT_EQ(KeepListProtects(c.keepList, c.name), c.protects) << c.keepList << " " << c.name;
  }
  // KeepItem is 1-based and does not stop at the count: item 3 of "cfg|ini|dat" is "dat" though
  // that list counts 2 items, and a position past the last item gives an empty text.
  EXPECT_EQ(KeepItem("cfg|ini|dat|", 2), "ini");
  EXPECT_EQ(KeepItem("cfg|ini|dat", 3), "dat");
  EXPECT_EQ(KeepItem("cfg|", 2), "");
}

// The lower-case ".exe" is replaced in the folder name as well as the file name, so the match is
// plain text, not the final extension.
TEST(ExtractionRules, SplitPackagePath) {
  EXPECT_EQ(SplitPackagePath("C:\\Downloads\\Install.exe"), "C:\\Downloads\\Install.pkj");
  EXPECT_EQ(SplitPackagePath("C:\\a.exe.dir\\Install.exe"), "C:\\a.pkj.dir\\Install.pkj");
  // An upper-case extension has no ".exe" to replace: the path stays.
  EXPECT_EQ(SplitPackagePath("C:\\Downloads\\INSTALL.EXE"), "C:\\Downloads\\INSTALL.EXE");
}

// Conversion succeeds only for well-formed UTF-8 whose every character has a byte in the code
// page. On failure *out must keep whatever it held, which the "unchanged" seed checks.
TEST(ExtractionRules, Windows1252Names) {
  struct Case {
    const char* utf8;
    const char* cp1252;  // nullptr: not representable
  };
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"Gr\xC3\xBC\xC3\x9F" "e.txt", "Gr\xFC\xDF" "e.txt"},   // ü ß
      {"\xE2\x82\xAC" "uro", "\x80" "uro"},                  // €
      {"\xC5\xA0" "koda", "\x8A" "koda"},                    // Š
      {"\xC2\xA0nbsp", "\xA0nbsp"},
      {"\xE6\x97\xA5", nullptr},                               // CJK
      {"\xF0\x9F\x98\x80", nullptr},                         // emoji
      {"\xC2\x81", nullptr},                                 // U+0081: no byte in the code page
      {"\xC3", nullptr},                                     // cut short
      {"\xC0\xAF", nullptr},                                 // overlong "/"
      {"\xFF", nullptr},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    const bool ok = Utf8ToWindows1252(c.utf8, &out);
    EXPECT_EQ(ok, c.cp1252 != nullptr) << c.utf8;
    if (c.cp1252 != nullptr) {
      EXPECT_EQ(out, c.cp1252) << c.utf8;
      // Each successful case must also convert back to exactly the UTF-8 it came from.
      EXPECT_EQ(Windows1252ToUtf8(out), c.utf8);
    } else {
      EXPECT_EQ(out, "unchanged");
    }
  }
  // Every byte goes to UTF-8 and back.
  std::string all;
  for (int b = 1; b < 256; ++b) {
    // Five byte values are left out of the round trip; the U+0081 case above shows one of them has
    // no place in the code page.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    all += static_cast<char>(b);
  }
  std::string back;
  // ASSERT ends the test here if the conversion fails, so back is compared only after a successful
  // trip.
  ASSERT_TRUE(Utf8ToWindows1252(Windows1252ToUtf8(all), &back));
  EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace qv
