/*
 * Checks the install journal's byte format. EncodeJournalHeader and EncodeJournalRecord build a
 * file, and ReadJournal parses it back into records plus a status. A journal must start with a
 * header and a begin record. Whole records before a torn or failed-check tail are kept, with
 * status kCutShort. A wrong header, a misplaced begin record, or fields that break the layout make
 * the whole file kNotJournal with no records. The writer signals a record it refuses by returning
 * an empty string. The last test covers RollbackApplies.
 */
#include "platform/install_journal_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/apply_settings.h"

namespace qv {
namespace {

JournalRecord Record(JournalKind kind, const std::string& path, const std::string& second = std::string()) {
  JournalRecord record;
  record.kind = kind;
  record.path = path;
  record.second = second;
  return record;
}

// Builds a registry-value record under a fixed key and value name. type is 1 only when the value
// existed, so a missing value carries type 0 and no data.
JournalRecord Value(bool existed, const std::string& data) {
  JournalRecord record = Record(JournalKind::kRegistryValue, "Software\\Quorvel Demo", "Version");
  record.root = 0x80000001u;
  record.existed = existed;
  record.type = existed ? 1 : 0;
  record.data = data;
  return record;
}

// One journal with a record of every kind.
std::vector<JournalRecord> EveryKind() {
  // The begin record comes first, which the reader requires, and the committed record comes last.
  // The value data holds a trailing zero byte, so binary data must round-trip unchanged.
  return {Record(JournalKind::kBegin, "C:\\Program Files\\Demo\\", "C:\\Program Files\\Demo\\~QvRollback\\"),
          Record(JournalKind::kFolderCreated, "C:\\Program Files\\Demo\\docs"),
          Record(JournalKind::kFileCreated, "C:\\Program Files\\Demo\\docs\\manual.txt"),
          Record(JournalKind::kFileMovedAside, "C:\\Program Files\\Demo\\demo.exe", "k1"),
          Record(JournalKind::kFileCopiedAside, "C:\\Program Files\\Demo\\settings.ini", "k2"),
          [] {
            JournalRecord key = Record(JournalKind::kRegistryKey, "Software\\Quorvel Demo");
            key.root = 0x80000002u;
            return key;
          }(),
          Value(true, std::string("1.0\0", 4)),
          Value(false, ""),
          Record(JournalKind::kCommitted, "")};
}

std::string Encode(const std::vector<JournalRecord>& records) {
  std::string bytes = EncodeJournalHeader();
  for (const JournalRecord& record : records) {
    const std::string encoded = EncodeJournalRecord(record);
    // An empty encoding means the writer refused the record, which would silently shorten the
    // journal, so it fails the test here.
    EXPECT_FALSE(encoded.empty()) << record.path;
    bytes += encoded;
  }
  return bytes;
}

JournalReading Read(const std::string& bytes) {
  return ReadJournal(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(InstallJournalFormat, EveryKindReadsBackAsWritten) {
  const std::vector<JournalRecord> records = EveryKind();
  const JournalReading reading = Read(Encode(records));
  ASSERT_EQ(reading.status, JournalReadStatus::kOk);
  ASSERT_EQ(reading.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const JournalRecord& a = records[i];
    const JournalRecord& b = reading.records[i];
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.path, b.path) << i;
    EXPECT_EQ(a.second, b.second) << i;
    EXPECT_EQ(a.root, b.root) << i;
    EXPECT_EQ(a.existed, b.existed) << i;
    EXPECT_EQ(a.type, b.type) << i;
    EXPECT_EQ(a.data, b.data) << i;
  }
}

TEST(InstallJournalFormat, AJournalCutAnywhereKeepsTheWholeRecordsBeforeTheCut) {
  const std::vector<JournalRecord> records = EveryKind();
  const std::string bytes = Encode(records);
  // Where each record ends.
  std::vector<size_t> ends;
  // Each record end is worked out from the header size plus that record's own encoding, so the
  // test does not depend on the layout inside a record.
  size_t at = kJournalHeaderSize;
  for (const JournalRecord& record : records) {
    at += EncodeJournalRecord(record).size();
    ends.push_back(at);
  }
  // Every prefix length is read, from the bare header to one byte short of the end. At a record
  // end the reading is kOk with the records so far. Anywhere else it is kCutShort with the same
  // count, so a cut one byte into the third record still gives two records.
  for (size_t cut = kJournalHeaderSize; cut < bytes.size(); ++cut) {
    const JournalReading reading = Read(bytes.substr(0, cut));
    size_t whole = 0;
    while (whole < ends.size() && ends[whole] <= cut) ++whole;
    // A cut exactly after the header counts as a boundary too: a header with no records reads as
    // kOk.
    const bool atBoundary = cut == kJournalHeaderSize || (whole > 0 && ends[whole - 1] == cut);
    EXPECT_EQ(reading.status, atBoundary ? JournalReadStatus::kOk : JournalReadStatus::kCutShort) << cut;
    EXPECT_EQ(reading.records.size(), whole) << cut;
  }
}

TEST(InstallJournalFormat, RefusesWhatIsNotAJournalOfOurs) {
  const std::string good = Encode(EveryKind());
  // Copies the good journal and overwrites bytes at the offset; the length stays the same as long
  // as the new bytes fit.
  auto with = [&](size_t offset, const std::string& bytes) {
    std::string changed = good;
    changed.replace(offset, bytes.size(), bytes);
    return changed;
  };
  // A record whose check fits but whose fields break the layout.
  auto forged = [](const std::string& payload) {
    // The frame is the payload's size, then its JournalCheck value, each as four bytes with the
    // lowest byte first, then the payload. Because the check matches, only the reader's field
    // checks can refuse such a record.
    std::string record;
    const uint32_t size = static_cast<uint32_t>(payload.size());
    const uint32_t check = JournalCheck(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    for (uint32_t v : {size, check}) {
      for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(v >> (8 * i)));
    }
    return record + payload;
  };
  // One valid begin record, reused so that the forged records after it get past the rule that a
  // journal starts with one.
  const std::string begin = EncodeJournalRecord(EveryKind()[0]);
  struct Case {
    const char* what;
    std::string bytes;
    JournalReadStatus status;
  } cases[] = {
      {"empty", "", JournalReadStatus::kNotJournal},
      {"header only, cut", good.substr(0, 5), JournalReadStatus::kNotJournal},
      {"another magic", with(0, "QVJ2"), JournalReadStatus::kNotJournal},
      {"another version", with(4, std::string("\x02\0\0\0", 4)), JournalReadStatus::kNotJournal},
      {"a changed byte in the first record", with(kJournalHeaderSize + 12, "X"), JournalReadStatus::kCutShort},
      {"no begin record first", EncodeJournalHeader() + EncodeJournalRecord(EveryKind()[2]),
       JournalReadStatus::kNotJournal},
      {"a second begin record", EncodeJournalHeader() + begin + begin, JournalReadStatus::kNotJournal},
      {"an unknown kind", EncodeJournalHeader() + begin + forged(std::string("\x09", 1)),
       JournalReadStatus::kNotJournal},
      {"a kept name with a path in it",
       EncodeJournalHeader() + begin + forged(std::string("\x03\x01\0a\x05\0..\\k1", 10)),
       JournalReadStatus::kNotJournal},
      {"a text longer than its record", EncodeJournalHeader() + begin + forged(std::string("\x02\xff\x0fzz", 5)),
       JournalReadStatus::kNotJournal},
      {"bytes left after the fields", EncodeJournalHeader() + begin + forged(std::string("\x02\x01\0ab", 5)),
       JournalReadStatus::kNotJournal},
      {"a zero byte in a path", EncodeJournalHeader() + begin + forged(std::string("\x02\x02\0a\0", 5)),
       JournalReadStatus::kNotJournal},
      {"existed neither 0 nor 1",
       EncodeJournalHeader() + begin + forged(std::string("\x07\x01\0\0\x80\x01\0k\x01\0v\x02\x01\0\0\0\0\0\0\0", 21)),
       JournalReadStatus::kNotJournal},
      {"a blob longer than its record",
       EncodeJournalHeader() + begin +
           forged(std::string("\x07\x01\0\0\x80\x01\0k\x01\0v\x01\x01\0\0\0\xff\0\0\0", 21)),
       JournalReadStatus::kNotJournal},
      {"a record size beyond the limit", EncodeJournalHeader() + begin + std::string("\xff\xff\xff\x7f\0\0\0\0", 8),
       JournalReadStatus::kCutShort},
  };
  // A changed byte and an oversized record size are both read as kCutShort, like a torn tail. For
  // every kNotJournal case the reading must also hold no records at all.
  for (const Case& c : cases) {
    const JournalReading reading = Read(c.bytes);
    EXPECT_EQ(reading.status, c.status) << c.what;
    if (c.status == JournalReadStatus::kNotJournal) {
      EXPECT_TRUE(reading.records.empty()) << c.what;
    }
  }
}

// Each limit is tried at the limit and one past it. Texts longer than kJournalTextMax, data longer
// than kJournalDataMax, a text with a zero byte, and a kept name that is a path all encode to
// nothing.
TEST(InstallJournalFormat, TheWriterRefusesFieldsBeyondTheirLimits) {
  EXPECT_TRUE(EncodeJournalRecord(Record(JournalKind::kFileCreated, std::string(kJournalTextMax + 1, 'a'))).empty());
  EXPECT_FALSE(EncodeJournalRecord(Record(JournalKind::kFileCreated, std::string(kJournalTextMax, 'a'))).empty());
  EXPECT_TRUE(EncodeJournalRecord(Record(JournalKind::kFileMovedAside, "C:\\a", "..\\x")).empty());
  EXPECT_TRUE(EncodeJournalRecord(Record(JournalKind::kFileCreated, std::string("a\0b", 3))).empty());
  EXPECT_TRUE(EncodeJournalRecord(Value(true, std::string(kJournalDataMax + 1, 'x'))).empty());
  EXPECT_FALSE(EncodeJournalRecord(Value(true, std::string(kJournalDataMax, 'x'))).empty());
}

// A kept name is a lower-case "k" followed by digits only. Ten digits up to "k4294967295" pass,
// while a capital K, a suffix, a sign, a separator, no digits or twelve digits do not. KeptName
// builds the same form from a number.
TEST(InstallJournalFormat, KeptNamesAreOnlyTheWritersOwn) {
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {{"k1", true},   {"k4294967295", true}, {"k", false},    {"K1", false}, {"k1.exe", false},
               {"k-1", false}, {"..", false},         {"k1\\", false}, {"", false},   {"k123456789012", false}};
  for (const Case& c : cases) EXPECT_EQ(IsKeptName(c.name), c.kept) << c.name;
  EXPECT_EQ(KeptName(7), "k7");
}

// Setting 0 never applies and 2 always does. For the other values shown, rollback applies only
// over an earlier installation: 1 and -1 apply with one, while 1 and 7 do not without one.
TEST(RollbackRule, ZeroNeverTwoAlwaysOtherwiseOnlyOverAnEarlierInstallation) {
  struct Case {
    int32_t setting;
    bool earlier;
    bool applies;
  } cases[] = {{0, false, false}, {0, true, false}, {1, false, false}, {1, true, true},
               {2, false, true},  {2, true, true},  {7, false, false}, {-1, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(RollbackApplies(c.setting, c.earlier), c.applies) << c.setting << " " << c.earlier;
  }
}

}  // namespace
}  // namespace qv
