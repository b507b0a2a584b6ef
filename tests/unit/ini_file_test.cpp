/*
 * Tests PreferenceFile on real files in the test temp folder, each test using its own file.
 * OpenIniFile loads the text; reads and writes then act on the loaded text within the selected
 * group. CloseIniFile, opening another file or the destructor writes it back, normalised with CRLF
 * endings and " = " between key and value, but only when something changed. Group and key names
 * match with ASCII case folding only, and a leading UTF-8 byte order mark makes the file UTF-8
 * while callers see single bytes.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file.h"

namespace qv {
namespace {

class PreferenceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The file name comes from the suite and test names so no two tests share a file; it is
    // removed both before and after each test.
    std::string name = std::string("qv_ini_") + info->test_suite_name() + "_" + info->name() + ".ini";
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names hold "/"
    }
    path_ = testing::TempDir() + name;
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  void Put(const std::string& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Opens `bytes` as a preference file.
  void Open(const std::string& bytes) {
    Put(bytes);
    // The same ini_ is reused, so Open can be called again on new bytes within one test.
    ini_.OpenIniFile(path_);
  }

  std::string path_;
  PreferenceFile ini_;
};

TEST_F(PreferenceFileTest, ReadsTrimmedTextsAndIntegers) {
  // Values are trimmed of blanks and tabs on both sides, and keys match regardless of ASCII case,
  // as "titel" shows.
  Open("[Info]\r\n  Titel \t=\t My App \t\r\nPrgFlag = 12abc\r\nEmpty=\r\nBare\r\nNeg= -7\r\nWord=x\r\n");
  ASSERT_TRUE(ini_.SelectIniGroup("Info"));
  EXPECT_EQ(ini_.ReadIniString("Titel"), "My App");
  EXPECT_EQ(ini_.ReadIniString("titel", "d"), "My App");
  EXPECT_EQ(ini_.ReadIniString("Missing", "fallback"), "fallback");
  EXPECT_EQ(ini_.ReadIniString("Missing"), "");
  // Leading digits with an optional sign are read after trimming, so "12abc" gives 12.
  EXPECT_EQ(ini_.ReadIniInteger("PrgFlag", 1), 12);
  EXPECT_EQ(ini_.ReadIniInteger("Neg", 1), -7);
  // Present but empty or not a number: 0, not the default.
  EXPECT_EQ(ini_.ReadIniInteger("Empty", 5), 0);
  EXPECT_EQ(ini_.ReadIniInteger("Bare", 5), 0);
  EXPECT_EQ(ini_.ReadIniInteger("Word", 5), 0);
  EXPECT_EQ(ini_.ReadIniInteger("Missing", 5), 5);
}

// Keys before the first group belong to no group; selecting "" returns to them, and a named group
// hides them.
TEST_F(PreferenceFileTest, UngroupedKeysAreFoundOnlyWithoutASelectedGroup) {
  Open("top=1\r\n[G]\r\nin=2\r\n");
  EXPECT_EQ(ini_.ReadIniString("top"), "1");
  EXPECT_EQ(ini_.ReadIniString("in"), "");
  ASSERT_TRUE(ini_.SelectIniGroup("g"));
  EXPECT_EQ(ini_.ReadIniString("top"), "");
  EXPECT_EQ(ini_.ReadIniString("in"), "2");
  EXPECT_TRUE(ini_.SelectIniGroup(""));
  EXPECT_EQ(ini_.ReadIniString("top"), "1");
}

TEST_F(PreferenceFileTest, GroupSelection) {
  // Group names are compared without trimming, so "[ Info]" is found only with its blank, and of
  // two groups of one name the first wins.
  Open("[Settings]\r\na=1\r\n[ Info]\r\nb=2\r\n[\xF6]\r\nc=3\r\n[settings]\r\na=9\r\n");
  EXPECT_TRUE(ini_.SelectIniGroup("SETTINGS"));
  EXPECT_EQ(ini_.ReadIniString("a"), "1");  // the first of two groups of one name
  EXPECT_FALSE(ini_.SelectIniGroup("Info"));  // the blank belongs to the name
  // After a failed selection, reads find nothing and return the caller's default.
  EXPECT_EQ(ini_.ReadIniString("b", "pending"), "pending");
  EXPECT_EQ(ini_.ReadIniInteger("b", 4), 4);
  EXPECT_TRUE(ini_.SelectIniGroup(" Info"));
  EXPECT_EQ(ini_.ReadIniString("b"), "2");
  EXPECT_FALSE(ini_.SelectIniGroup("\xD6"));  // only ASCII letters fold
  EXPECT_TRUE(ini_.SelectIniGroup("\xF6"));
  EXPECT_EQ(ini_.ReadIniString("c"), "3");
}

TEST_F(PreferenceFileTest, TheFirstOfTwoEqualKeysIsReadAndUpdated) {
  Open("[G]\r\nk=first\r\nK=second\r\n");
  ini_.SelectIniGroup("G");
  EXPECT_EQ(ini_.ReadIniString("k"), "first");
  ini_.WriteIniString("K", "new");
  ini_.CloseIniFile();
  // The first key is updated in place and takes the caller's spelling "K"; the untouched second
  // line is only reformatted.
  EXPECT_EQ(Get(), "[G]\r\nK = new\r\nK = second\r\n");
}

struct WriteCase {
  const char* name;
  std::string before;
  const char* group;  // nullptr: no SelectIniGroup
  std::string after;
};

class WritePlaces : public PreferenceFileTest, public testing::WithParamInterface<WriteCase> {};

// Writes key "new" = "v" after selecting the group, then closes.
TEST_P(WritePlaces, PutsTheKeyInItsPlace) {
  const WriteCase& c = GetParam();
  Open(c.before);
  if (c.group) ini_.SelectIniGroup(c.group);
  ini_.WriteIniString("new", "v");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), c.after);
}

// Placement rules: an existing key is replaced where it stands. A new key goes after the group's
// last line, comments included, before the next group. Ungrouped keys go before the first group. A
// missing group is appended at the end. The name lambda makes each case's name the test name,
// which SetUp also uses for the file.
INSTANTIATE_TEST_SUITE_P(
    Insertion, WritePlaces,
    testing::Values(
        WriteCase{"ExistingKeyKeepsItsPlace", "[A]\r\nNEW=old\r\nz=1\r\n", "A", "[A]\r\nnew = v\r\nz = 1\r\n"},
        WriteCase{"NewKeyBeforeTheNextGroup", "[A]\r\na=1\r\n;c\r\n[B]\r\nb=2\r\n", "a",
                  "[A]\r\na = 1\r\n; c\r\nnew = v\r\n[B]\r\nb = 2\r\n"},
        WriteCase{"NewKeyAtTheEndOfTheLastGroup", "[A]\r\n[B]\r\nb=2\r\n", "B", "[A]\r\n[B]\r\nb = 2\r\nnew = v\r\n"},
        WriteCase{"UngroupedBeforeTheFirstGroup", "top=1\r\n[A]\r\n", nullptr, "top = 1\r\nnew = v\r\n[A]\r\n"},
        WriteCase{"UngroupedAtTheStartWhenAGroupComesFirst", "[A]\r\na=1\r\n", "", "new = v\r\n[A]\r\na = 1\r\n"},
        WriteCase{"UngroupedIntoAnEmptyFile", "", nullptr, "new = v\r\n"},
        WriteCase{"MissingGroupIsAppended", "[A]\r\na=1\r\n", "Fresh", "[A]\r\na = 1\r\n[Fresh]\r\nnew = v\r\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A failed SelectIniGroup leaves its name pending; the first write creates the group at the end,
// spelled as it was selected, after which selecting it in another case succeeds.
TEST_F(PreferenceFileTest, APendingGroupGetsItsKeysInTheOrderWritten) {
  Open("[A]\r\na=1\r\n");
  EXPECT_FALSE(ini_.SelectIniGroup("New"));
  ini_.WriteIniString("one", "1");
  ini_.WriteIniInteger("two", -2);
  EXPECT_TRUE(ini_.SelectIniGroup("new"));  // it exists now
  EXPECT_EQ(ini_.ReadIniInteger("two", 0), -2);
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "[A]\r\na = 1\r\n[New]\r\none = 1\r\ntwo = -2\r\n");
}

// Only the latest pending name survives, and selecting an existing group drops it, so "First" and
// "Third" never reach the file.
TEST_F(PreferenceFileTest, ALaterSelectionReplacesThePendingName) {
  Open("[A]\r\n");
  ini_.SelectIniGroup("First");
  ini_.SelectIniGroup("Second");
  ini_.WriteIniString("k", "v");
  ini_.SelectIniGroup("Third");
  ini_.SelectIniGroup("A");  // an existing group drops the pending one
  ini_.WriteIniString("k", "a");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "[A]\r\nk = a\r\n[Second]\r\nk = v\r\n");
}

// Write-back drops blank lines and leading blanks, drops text after "]", supplies a missing "]"
// and gives bare lines " = ". A lone CR or LF ends a line, and trailing blanks of values are kept.
// "#" starts no comment, and INT32_MIN is written in full.
TEST_F(PreferenceFileTest, WriteBackNormalisesTheWholeFile) {
  Open("\n  ; note\n[G]  trailing\n\n\tkey\t=\tvalue  \n;direct\n#x=1\nbare\n=empty\r[H\rk=v");
  ini_.SelectIniGroup("H");
  ini_.WriteIniInteger("n", INT32_MIN);
  ini_.CloseIniFile();
  EXPECT_EQ(Get(),
            "; note\r\n[G]\r\nkey = value  \r\n; direct\r\n#x = 1\r\nbare = \r\n = empty\r\n[H]\r\nk = v\r\n"
            "n = -2147483648\r\n");
}

// Nothing was written, so the odd layout survives byte for byte.
TEST_F(PreferenceFileTest, AnUnchangedFileIsNotWrittenBack) {
  const std::string odd = "  [G]x\n\n k=v  \n;c";
  Open(odd);
  ini_.SelectIniGroup("G");
  EXPECT_EQ(ini_.ReadIniString("k"), "v");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), odd);
}

// The value is stored with its blanks, while reading it trims them.
TEST_F(PreferenceFileTest, StoredTextsKeepTheirBlanksButReadsTrimThem) {
  Open("[G]\r\n");
  ini_.SelectIniGroup("G");
  ini_.WriteIniString("k", " \tpadded\t ");
  EXPECT_EQ(ini_.ReadIniString("k"), "padded");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "[G]\r\nk =  \tpadded\t \r\n");
}

// Values are converted to single bytes on read, with trailing blanks trimmed. A value that cannot
// convert reads as empty, not as the default. On write the mark is followed by an empty CRLF line.
TEST_F(PreferenceFileTest, Utf8FilesAreReadAndWrittenAsUtf8) {
  Open("\xEF\xBB\xBF[G]\r\nname=Caf\xC3\xA9  \r\neuro=\xE2\x82\xAC\r\nk\xC3\xA9y=1\r\n");
  ASSERT_TRUE(ini_.SelectIniGroup("G"));
  EXPECT_EQ(ini_.ReadIniString("name"), "Caf\xE9");
  EXPECT_EQ(ini_.ReadIniString("euro", "d"), "");  // present, but above U+00FF
  EXPECT_EQ(ini_.ReadIniInteger("k\xE9y", 0), 1);    // the caller's key is converted first
  ini_.WriteIniString("name", "na\xEFve");
  ini_.WriteIniString("\xFC", "\xFF");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(),
            "\xEF\xBB\xBF\r\n[G]\r\nname = na\xC3\xAFve\r\neuro = \xE2\x82\xAC\r\nk\xC3\xA9y = 1\r\n"
            "\xC3\xBC = \xC3\xBF\r\n");
}

TEST_F(PreferenceFileTest, AUtf8PendingGroupIsWrittenInUtf8) {
  Open("\xEF\xBB\xBF");
  EXPECT_FALSE(ini_.SelectIniGroup("\xC4rger"));
  ini_.WriteIniString("k", "v");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "\xEF\xBB\xBF\r\n[\xC3\x84rger]\r\nk = v\r\n");
  ini_.OpenIniFile(path_);
  // Only ASCII letters fold, so a different high byte never matches, while "\xC4rgER" does.
  EXPECT_FALSE(ini_.SelectIniGroup("\xE4rger"));  // the letter above 7F does not fold
  EXPECT_TRUE(ini_.SelectIniGroup("\xC4rgER"));
  EXPECT_EQ(ini_.ReadIniString("K"), "v");
}

// A file holding only the mark is an empty UTF-8 file: closing without writes leaves it as it is,
// and a later write is stored in UTF-8.
TEST_F(PreferenceFileTest, ALoneByteOrderMarkIsAnEmptyUtf8File) {
  Open("\xEF\xBB\xBF");
  EXPECT_EQ(ini_.ReadIniString("k", "d"), "d");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "\xEF\xBB\xBF");  // not rewritten
  ini_.OpenIniFile(path_);
  ini_.WriteIniString("k", "\xE9");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "\xEF\xBB\xBF\r\nk = \xC3\xA9\r\n");
}

// Two bytes of a mark are no mark, so the file stays single-byte and those bytes become a bare
// line written back as "\xEF\xBB = ".
TEST_F(PreferenceFileTest, ShortFilesAreSingleByte) {
  Open("\xEF\xBB");
  ini_.WriteIniString("k", "\xE9");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "\xEF\xBB = \r\nk = \xE9\r\n");
}

// A missing file opens as empty; the file appears only at close, and only after a write.
TEST_F(PreferenceFileTest, AMissingFileIsCreatedOnlyWhenWritten) {
  ini_.OpenIniFile(path_);
  EXPECT_TRUE(ini_.IsOpen());
  EXPECT_EQ(ini_.ReadIniString("k", "d"), "d");
  EXPECT_FALSE(ini_.SelectIniGroup("G"));
  ini_.CloseIniFile();
  EXPECT_FALSE(FileExists(path_));

  ini_.OpenIniFile(path_);
  ini_.SelectIniGroup("G");
  ini_.WriteIniString("k", "\xE9");
  EXPECT_FALSE(FileExists(path_));
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "[G]\r\nk = \xE9\r\n");  // a new file is single-byte
}

// Closing creates no folders, so a write into a missing folder leaves no file behind.
TEST_F(PreferenceFileTest, AFileInAMissingFolderIsNotCreated) {
  const std::string inMissing = path_ + ".missing/sub/file.ini";
  ini_.OpenIniFile(inMissing);
  ini_.WriteIniString("k", "v");
  ini_.CloseIniFile();
  EXPECT_FALSE(FileExists(inMissing));
}

// With nothing open, every read returns its default, every selection fails and writes are dropped.
TEST_F(PreferenceFileTest, NothingOpenReadsDefaultsAndIgnoresWrites) {
  EXPECT_FALSE(ini_.IsOpen());
  EXPECT_FALSE(ini_.SelectIniGroup("G"));
  EXPECT_FALSE(ini_.SelectIniGroup(""));
  EXPECT_EQ(ini_.ReadIniString("k", "d"), "d");
  EXPECT_EQ(ini_.ReadIniInteger("k", 7), 7);
  ini_.WriteIniString("k", "v");
  ini_.CloseIniFile();
  ini_.OpenIniFile("");  // the empty path opens nothing
  EXPECT_FALSE(ini_.IsOpen());
  EXPECT_FALSE(ini_.SelectIniGroup(""));
}

// Opening another file writes the first back at once and clears the group selection.
TEST_F(PreferenceFileTest, OpeningAnotherFileWritesBackTheFirst) {
  Open("[G]\r\n");
  ini_.SelectIniGroup("G");
  ini_.WriteIniString("k", "v");
  const std::string other = path_ + ".other";
  ini_.OpenIniFile(other);
  EXPECT_EQ(Get(), "[G]\r\nk = v\r\n");
  EXPECT_EQ(ini_.ReadIniString("k", "none"), "none");  // no group selected after open
  ini_.CloseIniFile();
  std::remove(other.c_str());
}

TEST_F(PreferenceFileTest, TheDestructorWritesBack) {
  Put("");
  {
    PreferenceFile ini;
    ini.OpenIniFile(path_);
    ini.WriteIniString("k", "v");
  }
  EXPECT_EQ(Get(), "k = v\r\n");
}

TEST_F(PreferenceFileTest, TextsEndAtAZeroByte) {
  // The loaded text stops at the first zero byte, so the "b" line is never seen and is gone after
  // write-back; the caller's key and value are cut at their zero byte the same way.
  Open(std::string("[G]\r\na=1\0\r\nb=2\r\n", 16));
  ini_.SelectIniGroup("G");
  EXPECT_EQ(ini_.ReadIniString("a"), "1");
  EXPECT_EQ(ini_.ReadIniString("b", "gone"), "gone");
  ini_.WriteIniString(std::string("c\0x", 3), std::string("3\0y", 3));
  EXPECT_EQ(ini_.ReadIniString("c"), "3");
  ini_.CloseIniFile();
  EXPECT_EQ(Get(), "[G]\r\na = 1\r\nc = 3\r\n");
}

TEST_F(PreferenceFileTest, ALongLineAndBinaryJunkAreHandled) {
  std::string big = "[G]\r\nlong=";
  big.append(10 * 1024 * 1024, 'x');
  Open(big);
  ini_.SelectIniGroup("G");
  EXPECT_EQ(ini_.ReadIniString("long").size(), 10u * 1024 * 1024);
  ini_.CloseIniFile();

  std::string junk;
  // 131 is odd, so each run of 256 indexes yields every byte value once, zero included, across 16
  // runs.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131 + 7) % 256));
  Open(junk);
  ini_.SelectIniGroup("G");
  ini_.WriteIniString("k", "v");
  ini_.CloseIniFile();
  ini_.OpenIniFile(path_);
  // Reopening shows the write survived the junk and is found again under its group.
  EXPECT_TRUE(ini_.SelectIniGroup("G"));
  EXPECT_EQ(ini_.ReadIniString("k"), "v");
}

}  // namespace
}  // namespace qv
