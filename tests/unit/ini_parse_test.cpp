/*
 * Checks the INI text reader, the INI writer and their helpers through tables of inputs and
 * expected results. ParseIniText turns a zero-terminated buffer into IniLine records, which are
 * rendered as short strings for comparison. ComposeIniText writes records back as normalised text.
 * Further tables fix IniNamesEqual's ASCII-only letter folding, conversion between UTF-8 and
 * single-byte text in both directions, and how ParseDecimalPrefix reads and clamps a leading
 * number. Every parse call gets a buffer with two zero bytes appended, because the parser receives
 * only a pointer and stops at a zero byte.
 */
#include "base/ini_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/decimal_text.h"

namespace qv {
namespace {

// A parsed line as text: "[name]", ";text" or "key|value".
std::string Describe(const IniLine& line) {
  // Each kind gets its own mark, so one string comparison checks both the kind and the texts. A
  // Key keeps its value after a bar, so "k=v" shows as "k|v" and a line without "=" shows as "k|".
  switch (line.kind) {
    case IniLineKind::Group: return "[" + std::string(line.name) + "]";
    case IniLineKind::Comment: return ";" + std::string(line.name);
    case IniLineKind::Key: return std::string(line.name) + "|" + line.value;
  }
  // Reached only for a kind outside the three cases, which makes such a line fail every expected
  // list.
  return "?";
}

// The bytes are copied so that zero bytes inside the input survive and the terminators can be
// added. Cases built with an explicit length rely on this to put a zero in the middle of the text.
std::vector<std::string> Parse(const std::string& bytes) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  // ParseIniText gets no length, so these two zero bytes are the only way it finds the end of the
  // text.
  buffer.push_back(0);
  buffer.push_back(0);
  std::vector<IniLine> lines;
  ParseIniText(buffer.data(), lines);
  std::vector<std::string> out;
  for (const IniLine& line : lines) out.push_back(Describe(line));
  return out;
}

struct ParseCase {
  std::string input;
  std::vector<std::string> lines;
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

// The whole list is compared, so a missing, extra or reordered line fails just as a wrong text
// does.
TEST_P(ParseTable, GivesTheLines) { EXPECT_EQ(Parse(GetParam().input), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTable,
    testing::Values(
        ParseCase{"", {}},
        ParseCase{" \t ", {}},
        ParseCase{"\r\n\n\r\r\n", {}},
        ParseCase{"k=v", {"k|v"}},
        // Blanks around key, "=" and value go, except the value's trailing ones.
        ParseCase{" \t key \t=\t value \t\r\nnext=1", {"key|value \t", "next|1"}},
        // No "=": a key with an empty value; the next line stands alone.
        ParseCase{"keyonly\r\nnext=1", {"keyonly|", "next|1"}},
        ParseCase{"keyonly  \nnext", {"keyonly|", "next|"}},
        ParseCase{"=value", {"|value"}},
        ParseCase{"a = b = c", {"a|b = c"}},
        ParseCase{"a=", {"a|"}},
        ParseCase{"a=   \r\n", {"a|"}},
        ParseCase{"#hash=1", {"#hash|1"}},
        ParseCase{"a=1;x # y", {"a|1;x # y"}},
        // Group lines: name up to "]" or the line end; the rest is dropped.
        ParseCase{"[Settings]\r\n", {"[Settings]"}},
        ParseCase{"[Settings] ; note\r\nk=v", {"[Settings]", "k|v"}},
        ParseCase{"[No end\r\nk=v", {"[No end]", "k|v"}},
        ParseCase{"[ Spaced Name ]", {"[ Spaced Name ]"}},
        ParseCase{"[]", {"[]"}},
        ParseCase{"[a]b]", {"[a]"}},
        ParseCase{"  [Indented]", {"[Indented]"}},
        // Comments: one space after ";" is not part of the text.
        ParseCase{";direct", {";direct"}},
        ParseCase{"; spaced", {";spaced"}},
        ParseCase{";  two", {"; two"}},
        ParseCase{";", {";"}},
        ParseCase{"\t; indented = no key", {";indented = no key"}},
        // LF, CR LF and CR line ends parse alike; blank lines vanish.
        ParseCase{"[G]\na=1\n\nb=2\n", {"[G]", "a|1", "b|2"}},
        ParseCase{"[G]\r\na=1\r\n\r\nb=2\r\n", {"[G]", "a|1", "b|2"}},
        ParseCase{"[G]\ra=1\r\rb=2\r", {"[G]", "a|1", "b|2"}},
        // A zero byte ends the text.
        ParseCase{std::string("a=1\r\nb=2\0c=3", 12), {"a|1", "b|2"}},
        ParseCase{std::string("a=\0x\r\nc=3", 9), {"a|"}},
        ParseCase{std::string("\0a=1", 4), {}},
        // Bytes above 7F are ordinary characters.
        ParseCase{"\xF6=\xFF\xFE", {"\xF6|\xFF\xFE"}}));

// A value of 10 MiB after "key=" must come back as one Key line with every byte kept. This shows
// the parser has no fixed line length that would split or cut a line.
TEST(IniParse, ALongLineIsOneLine) {
  std::string input = "key=";
  input.append(10 * 1024 * 1024, 'x');
  std::vector<char> buffer(input.begin(), input.end());
  buffer.push_back(0);
  buffer.push_back(0);
  std::vector<IniLine> lines;
  ParseIniText(buffer.data(), lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::string(lines[0].value).size(), 10u * 1024 * 1024);
}

struct ComposeCase {
  std::string input;
  std::string written;
};

class ComposeTable : public testing::TestWithParam<ComposeCase> {};

// Write-back normalises: blank lines and leading blanks go, the separator is
// " = ", comments begin with "; ", text after "]" goes, lines end in CR LF.
TEST_P(ComposeTable, NormalisesTheFile) {
  // Parse and compose run back to back on the same buffer, so each case checks the round trip. For
  // ";  two" the parser drops one space, leaving " two", and the writer's "; " puts it back,
  // giving ";  two" again.
  std::string bytes = GetParam().input;
  bytes.push_back(0);
  bytes.push_back(0);
  std::vector<IniLine> lines;
  ParseIniText(bytes.data(), lines);
  // false asks for the plain form; the next test shows what true adds in front.
  EXPECT_EQ(ComposeIniText(lines, false), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    WriteBack, ComposeTable,
    testing::Values(ComposeCase{"", ""},
                    ComposeCase{"  [G] tail\n\n  a=1  \n;c\n  b\n=x", "[G]\r\na = 1  \r\n; c\r\nb = \r\n = x\r\n"},
                    ComposeCase{"[G]\ra\t=\t2\r", "[G]\r\na = 2\r\n"},
                    ComposeCase{";  two", ";  two\r\n"}));

TEST(IniParse, ComposeOfAUtf8FileStartsWithTheMarkAndAnEmptyLine) {
  // Even with no lines, the UTF-8 form writes the three mark bytes and an empty CR LF line, so
  // records start on the second line.
  EXPECT_EQ(ComposeIniText({}, true), "\xEF\xBB\xBF\r\n");
  std::vector<IniLine> lines(1);
  // SetTexts fills name and value directly, without going through the parser.
  lines[0].SetTexts("k", "v");
  EXPECT_EQ(ComposeIniText(lines, true), "\xEF\xBB\xBF\r\nk = v\r\n");
}

struct NamesCase {
  const char* a;
  const char* b;
  bool equal;
};

class NamesTable : public testing::TestWithParam<NamesCase> {};

TEST_P(NamesTable, CompareLikeStricmp) {
  // Both argument orders are checked, so the comparison must give the same answer either way
  // round.
  EXPECT_EQ(IniNamesEqual(GetParam().a, GetParam().b), GetParam().equal) << GetParam().a << " / " << GetParam().b;
  EXPECT_EQ(IniNamesEqual(GetParam().b, GetParam().a), GetParam().equal);
}

// Pairs such as "@" (40 hex) and "`" (60 hex), or "[" and "{", differ by 20 hex just as upper- and
// lower-case letters do. They catch a fold that flips that bit on every byte rather than only on
// letters.
INSTANTIATE_TEST_SUITE_P(AsciiCase, NamesTable,
                         testing::Values(NamesCase{"Settings", "settings", true},
                                         NamesCase{"Settings", "sEtTiNgS", true},
                                         NamesCase{"", "", true},
                                         NamesCase{"a", "ab", false},
                                         NamesCase{"\xF6", "\xD6", false},  // only A to Z fold
                                         NamesCase{"@", "`", false},
                                         NamesCase{"[", "{", false},
                                         NamesCase{" Info", "Info", false}));

struct Utf8Case {
  std::string utf8;
  std::string single;
};

class Utf8ReadTable : public testing::TestWithParam<Utf8Case> {};

// An empty result means the whole conversion was refused. Any code point above FF, a stray or bad
// continuation byte, or a lead byte F8 to FF rejects the text. A sequence cut off by the end of
// the input drops only its own bytes. For example, C3 A9 carries the bits 00011 and 101001, which
// join to E9.
TEST_P(Utf8ReadTable, ConvertsToSingleByte) { EXPECT_EQ(SingleByteFromUtf8(GetParam().utf8), GetParam().single); }

// Longer forms of a small code point, such as E0 83 A9, are read by their value, so they give the
// same byte as the two-byte form.
INSTANTIATE_TEST_SUITE_P(
    Reading, Utf8ReadTable,
    testing::Values(Utf8Case{"plain", "plain"},
                    Utf8Case{"\x43\x61\x66\xC3\xA9", "\x43\x61\x66\xE9"},
                    Utf8Case{"\xC2\x80\xC3\xBF", "\x80\xFF"},
                    Utf8Case{"\xE0\x83\xA9", "\xE9"},                   // 3-byte form of U+00E9
                    Utf8Case{"\xF0\x80\x83\xA9", "\xE9"},               // 4-byte form
                    Utf8Case{"x\xE2\x82\xAC", ""},                      // U+20AC: above FF
                    Utf8Case{"\xC5\x93", ""},                           // U+0153
                    Utf8Case{"ab\x80", ""},                             // stray continuation byte
                    Utf8Case{"\xBF", ""},
                    Utf8Case{"\xF8\x80\x80\x80\x80", ""},               // lead byte F8..FF
                    Utf8Case{"ok\xFF", ""},
                    Utf8Case{"\xC3\x41", ""},                           // bad continuation
                    Utf8Case{"\xC3\xC3\xA9", ""},
                    Utf8Case{"abc\xC3", "abc"},                         // cut off by the end
                    Utf8Case{"abc\xE2\x82", "abc"},
                    Utf8Case{"abc\xF0\x80\x80", "abc"},
                    Utf8Case{"a\xC0\x80z", "a"}));                      // U+0000 ends the text

TEST(IniParse, Utf8WritingUsesTwoBytesAboveSeventyF) {
  EXPECT_EQ(Utf8FromSingleByte("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(Utf8FromSingleByte("\x7F\x80\xFF"), "\x7F\xC2\x80\xC3\xBF");
  // Every nonzero byte must survive writing and reading again. Zero is left out because the
  // reading side treats U+0000 as the end of the text.
  for (int b = 0; b < 256; ++b) {
    const std::string single(1, static_cast<char>(b));
    if (b != 0) {
      EXPECT_EQ(SingleByteFromUtf8(Utf8FromSingleByte(single)), single) << b;
    }
  }
}

struct DecimalCase {
  const char* text;
  int32_t value;
};

class DecimalTable : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTable, ReadsTheLeadingNumber) { EXPECT_EQ(ParseDecimalPrefix(GetParam().text), GetParam().value) << GetParam().text; }

// Reading skips leading blanks, takes one optional sign directly before the digits and stops at
// the first other character, so "1 2" gives 1 and "0x10" gives 0. Results past the int32 range
// clamp to its ends. Leading zeros do not count towards overflow, as the 23-digit case ending in 7
// shows.
INSTANTIATE_TEST_SUITE_P(Numbers, DecimalTable,
                         testing::Values(DecimalCase{"", 0}, DecimalCase{"x", 0}, DecimalCase{"42", 42},
                                         DecimalCase{" \t-17", -17}, DecimalCase{"+5", 5}, DecimalCase{"12abc", 12},
                                         DecimalCase{"- 5", 0}, DecimalCase{"--5", 0}, DecimalCase{"1 2", 1},
                                         DecimalCase{"0x10", 0}, DecimalCase{"2147483647", 2147483647},
                                         DecimalCase{"2147483648", 2147483647},
                                         DecimalCase{"-2147483648", INT32_MIN},
                                         DecimalCase{"-99999999999999999999999", INT32_MIN},
                                         DecimalCase{"00000000000000000000007", 7}));

}  // namespace
}  // namespace qv
