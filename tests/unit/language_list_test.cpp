/*
 * Tests the parsing of a language list, text made of entries that are each closed by "|" and
 * shaped "file#number", and the choices made from it. ParseLanguageList splits the text and reads
 * each number with ParseLanguageNumber. ChooseLanguageWithoutAsking either picks an entry's file
 * name by the user's language or decides to ask. LanguageChooserItems and
 * LanguageAtChooserPosition turn the same parsed entries into the items a chooser shows, and a
 * chosen position back into a full file name. Each test builds its own list, so no state is shared
 * between tests.
 */
#include "setup/language_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/decimal_text.h"

namespace qv {
namespace {

// Only bars count. Text after the last "|", such as all of "a.lng#7" or the trailing "c", is not
// an entry, and the empty text has none.
TEST(LanguageListTest, CountsEntriesByTheirBars) {
  EXPECT_EQ(CountLanguageEntries(""), 0u);
  EXPECT_EQ(CountLanguageEntries("a.lng#7"), 0u);
  EXPECT_EQ(CountLanguageEntries("a.lng#7|"), 1u);
  EXPECT_EQ(CountLanguageEntries("a.lng#7|b.lng#9|c"), 2u);
}

// Text after the last bar ("tail#12") is dropped, as in the count, and entries keep the order they
// have in the text.
TEST(LanguageListTest, ParsesEntriesInOrder) {
  const auto entries = ParseLanguageList("german.lng#7|english.lng#9|tail#12");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].fileName, "german.lng");
  EXPECT_EQ(entries[0].number, 7);
  EXPECT_EQ(entries[1].fileName, "english.lng");
  EXPECT_EQ(entries[1].number, 9);
}

// The file name is the text before the first "#". The number is read from the text after it by the
// rules of ParseLanguageNumber, so anything after the digits, a second "#" included, is ignored.
TEST(LanguageListTest, EntryShapes) {
  const struct {
    const char* entry;
    const char* fileName;
    int64_t number;
  } cases[] = {
      {"a.lng|", "a.lng", 0},          // no "#": number 0
      {"a.lng#|", "a.lng", 0},         // no digits
      {"#9|", "", 9},                  // no file name
      {"a.lng#9#12|", "a.lng", 9},     // the number ends at the next "#"
      {"a.lng# \t-7x|", "a.lng", -7},  // blanks, a sign, stops at "x"
      {"a.lng#+10|", "a.lng", 10},
      {"a.lng#x9|", "a.lng", 0},
      {"|", "", 0},
  };
  for (const auto& c : cases) {
    const auto entries = ParseLanguageList(c.entry);
    ASSERT_EQ(entries.size(), 1u) << c.entry;
    EXPECT_EQ(entries[0].fileName, c.fileName) << c.entry;
    EXPECT_EQ(entries[0].number, c.number) << c.entry;
  }
}

// Conversion skips leading blanks and tabs, takes at most one sign and reads digits up to the
// first other character. It gives 0 when there are no digits, as with "+-3". Values beyond the
// int64_t range stick at its maximum or minimum instead of wrapping.
TEST(LanguageListTest, NumberConversion) {
  const struct {
    const char* text;
    int64_t number;
  } cases[] = {
      {"", 0},
      {"7", 7},
      {"  9", 9},
      {"\t10", 10},
      {"-3", -3},
      {"+-3", 0},
      {"--3", 0},
      {"1 2", 1},
      {"4294967305", 4294967305LL},  // not cut down to 32 bits: it must not pass for 9
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", std::numeric_limits<int64_t>::max()},
      {"99999999999999999999999999999999999", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"-99999999999999999999999999999999999", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLanguageNumber(c.text), c.number) << c.text;
}

// One row holds the list, the user's language as a 16-bit language identifier, and the expected
// decision and file name.
struct ChoiceCase {
  const char* list;
  uint16_t userLanguage;
  LanguageDecision decision;
  const char* fileName;
};

// With more than one bar, each entry's number is compared with the user's primary language. So
// 0x0409 and 0x0809 both land on entry 9, and 0x0C0A and 0x040A both land on entry 10. When two
// entries match, the later one wins. A number that differs from 9 only above 32 bits does not
// match, and a match with an empty name means asking instead.
TEST(ChooseLanguageWithoutAskingTest, Cases) {
  const ChoiceCase cases[] = {
      // At most one "|": the list itself names the file, the user's language is not consulted.
      {"", 0x0409, LanguageDecision::Chosen, ""},
      {"only.lng", 0x0409, LanguageDecision::Chosen, "only.lng"},
      {"german.lng#7|", 0x0409, LanguageDecision::Chosen, "german.lng"},
      {"german.lng#7|english.lng#9", 0x0409, LanguageDecision::Chosen, "german.lng"},
      {"german.lng|english.lng", 0x0409, LanguageDecision::Chosen, "german.lng"},
      {"|german.lng#7", 0x0407, LanguageDecision::Chosen, ""},
      // Several entries: the user's primary language decides.
      {"german.lng#7|english.lng#9|", 0x0407, LanguageDecision::Chosen, "german.lng"},
      {"german.lng#7|english.lng#9|", 0x0409, LanguageDecision::Chosen, "english.lng"},
      {"german.lng#7|english.lng#9|", 0x0809, LanguageDecision::Chosen, "english.lng"},
      {"german.lng#7|spanish.lng#10|", 0x0C0A, LanguageDecision::Chosen, "spanish.lng"},
      {"german.lng#7|spanish.lng#10|", 0x040A, LanguageDecision::Chosen, "spanish.lng"},
      {"first.lng#9|second.lng#9|", 0x0409, LanguageDecision::Chosen, "second.lng"},
      {"a.lng|b.lng#9|", 0x0400, LanguageDecision::Chosen, "a.lng"},  // no "#" is number 0
      // No match: ask.
      {"german.lng#7|english.lng#9|", 0x040C, LanguageDecision::AskUser, ""},
      {"german.lng#7|english.lng#4294967305|", 0x0409, LanguageDecision::AskUser, ""},
      {"a.lng#7|#9|", 0x0409, LanguageDecision::AskUser, ""},  // the match has no name
      {"||", 0x0409, LanguageDecision::AskUser, ""},
  };
  for (const ChoiceCase& c : cases) {
    const LanguageChoice choice = ChooseLanguageWithoutAsking(c.list, c.userLanguage);
    EXPECT_EQ(choice.decision, c.decision) << c.list;
    EXPECT_EQ(choice.fileName, c.fileName) << c.list;
  }
}

// Builds count entries of the form "lang<i>.lng#<100+i>|", so entry i carries the number 100 + i
// and the last one carries 100 + count - 1.
std::string ManyEntries(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += "lang" + std::to_string(i) + ".lng#" + std::to_string(100 + i) + "|";
  return list;
}

// All 200 entries are searched, past the chooser's limit. Language 299 finds the last entry, and
// 9, below every number from 100 to 299, finds none.
TEST(ChooseLanguageWithoutAskingTest, LongListsWork) {
  const std::string list = ManyEntries(200);
  EXPECT_EQ(ChooseLanguageWithoutAsking(list, 100 + 199).fileName, "lang199.lng");
  EXPECT_EQ(ChooseLanguageWithoutAsking(list, 9).decision, LanguageDecision::AskUser);
}

// Each item is a blank followed by the file name up to its first ".". So "english.utf8.lng" shows
// as " english", and the empty fourth entry shows as a lone blank.
TEST(LanguageChooserTest, ItemsShowTheNameWithoutExtensionAfterABlank) {
  const auto entries = ParseLanguageList("german.lng#7|english.utf8.lng#9|plain#10||");
  const std::vector<std::string> expected = {" german", " english", " plain", " "};
  EXPECT_EQ(LanguageChooserItems(entries), expected);
}

// Of the 200 parsed entries, only the first kMaxChooserEntries become items, the last of them
// being entry 126.
TEST(LanguageChooserTest, AtMost127ItemsAreOffered) {
  const auto entries = ParseLanguageList(ManyEntries(200));
  ASSERT_EQ(entries.size(), 200u);
  const auto items = LanguageChooserItems(entries);
  ASSERT_EQ(items.size(), static_cast<size_t>(kMaxChooserEntries));
  EXPECT_EQ(items.back(), " lang126");
}

// The position is an int8_t. Negative values and values of 127 and above find nothing, and the
// name then stays empty. The two-entry list shows that the bound also follows the list's own
// length.
TEST(LanguageChooserTest, SelectedPositionGivesTheFullFileName) {
  const auto entries = ParseLanguageList(ManyEntries(200));
  const struct {
    int8_t position;
    bool found;
    const char* fileName;
  } cases[] = {
      {0, true, "lang0.lng"}, {1, true, "lang1.lng"},  {126, true, "lang126.lng"},
      {127, false, ""},       {-1, false, ""},         {-128, false, ""},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(LanguageAtChooserPosition(entries, c.position, &name), c.found) << int(c.position);
    EXPECT_EQ(name, c.fileName) << int(c.position);
  }
  const auto two = ParseLanguageList("german.lng#7|english.lng#9|");
  std::string name;
  EXPECT_FALSE(LanguageAtChooserPosition(two, 2, &name));
  EXPECT_TRUE(LanguageAtChooserPosition(two, 1, &name));
  EXPECT_EQ(name, "english.lng");
}

}  // namespace
}  // namespace qv
