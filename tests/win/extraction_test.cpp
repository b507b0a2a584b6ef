// Extraction with the real file API (under Wine): folders, files, times, the
// keep list, repeated extraction, hostile names, damaged blocks and files that
// cannot be created.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/extraction_program_files.h"
#include "package/block_format.h"
#include "package/extraction.h"
#include "package/package_writer.h"
#include "package_test_blocks.h"
#include "platform/admin_login.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns text into the byte form used for package contents and file reads; no terminating zero is
// added.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Two distinct FILETIME counts, so a test can tell which of the two times landed where.
constexpr uint64_t kCreated = 132500000000000000ull;  // 2020-11-17
constexpr uint64_t kWritten = 132600000000000000ull;  // 2021-03-13

// One entry of a package that a test writes.
struct Item {
  // The defaults give an unpacked file with the shared test times; tests set damage and
  // declaredSize after construction.
  Item(std::string name, uint32_t kind, Bytes contents = Bytes(), bool packed = false, uint64_t created = kCreated,
       uint64_t written = kWritten)
      : name(std::move(name)), kind(kind), contents(std::move(contents)), packed(packed), created(created),
        written(written) {}
  std::string name;
  uint32_t kind;
  Bytes contents;
  bool packed;  // stored as a (hand-made) packed block
  uint64_t created;
  uint64_t written;
  // Changes to the stored bytes after they are made (damage for tests).
  void (*damage)(Bytes&) = nullptr;
  uint32_t declaredSize = 0;  // nonzero: the directory's unpacked size instead of the real one
};

// Builds a package image in memory. programLength filler bytes come first, then each item is added
// raw through PackageWriter. Packed items are wrapped by test::LiteralBlock before damage runs, so
// damage always acts on the stored form.
Bytes MakePackage(const std::vector<Item>& items, size_t programLength = 0) {
  Bytes image(programLength, 0x4D);
  VectorPackageSink sink(image);
  PackageWriter writer(sink, static_cast<uint32_t>(programLength));
  for (const Item& item : items) {
    PackageEntry entry;
    entry.name = item.name;
    entry.kind = item.kind;
    entry.creationTime = item.created;
    entry.lastWriteTime = item.written;
    Bytes stored = item.contents;
    if (item.packed) stored = test::LiteralBlock(item.contents);
    if (item.damage) item.damage(stored);
    // A nonzero declaredSize replaces the true length, which lets a test make the directory and
    // the block disagree.
    entry.unpackedSize = item.declaredSize ? item.declaredSize : static_cast<uint32_t>(item.contents.size());
    entry.packedSize = static_cast<uint32_t>(stored.size());
    // Folders, other kinds and empty files store no bytes.
    if (entry.kind != kEntryFile || entry.unpackedSize == 0) stored.clear();
    EXPECT_TRUE(writer.AddRawEntry(entry, stored.data(), stored.size()));
  }
  EXPECT_TRUE(writer.Finish(false, PackOptions()));
  return image;
}

// Creates or truncates the file. A failed open records a fatal failure, but returns only from this
// helper, so the caller goes on.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD done = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
}

// Reads the whole file. An empty file counts as read without calling ReadFile, and a short read
// gives false.
bool ReadBytes(const std::string& path, Bytes* out) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  out->assign(static_cast<size_t>(size.QuadPart), 0);
  DWORD done = 0;
  const bool ok = out->empty() || (ReadFile(h, out->data(), static_cast<DWORD>(out->size()), &done, nullptr) &&
                                   done == out->size());
  CloseHandle(h);
  return ok;
}

// Joins the two FILETIME halves into one 64-bit count, the form that Item's times use.
uint64_t AsNumber(const FILETIME& t) { return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

struct Times {
  uint64_t created = 0, written = 0;
};
Times TimesOf(const std::string& path) {
  Times times;
  // FILE_FLAG_BACKUP_SEMANTICS lets the same call open folders; on any failure both times stay 0.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return times;
  FILETIME c, a, w;
  if (GetFileTime(h, &c, &a, &w)) {
    times.created = AsNumber(c);
    times.written = AsNumber(w);
  }
  CloseHandle(h);
  return times;
}

// Wine on Linux keeps no creation time of its own (it reports the last-write
// time), so creation times are checked only where the file system keeps them.
bool FileSystemKeepsCreationTime(const std::string& folder) {
  const std::string probe = folder + "creation-time-probe";
  HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The two times differ, so a file system that reports the last-write time as the creation time
  // fails the comparison.
  FILETIME c = {0x11111111, 0x01D00000}, w = {0x22222222, 0x01D70000};
  SetFileTime(h, &c, nullptr, &w);
  CloseHandle(h);
  const bool kept = TimesOf(probe).created == AsNumber(c);
  // The probe file is deleted whatever the outcome.
  DeleteFileA(probe.c_str());
  return kept;
}

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has the directory bit set, so it must be ruled out first.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsFile(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Counts damage reports; the tests expect one per extraction, whatever the number of damaged
// entries.
class CountingReporter : public DamageReporter {
 public:
  void ReportDamagedInstallation() override { ++reports; }
  int reports = 0;
};

// Says the user is never an administrator, so each fall-back to a login is counted instead of
// shown.
class CountingLogin : public LoginFallback {
 public:
  bool IsAdministrator() override { return false; }
  void AdministratorLogin() override { ++logins; }
  int logins = 0;
};

// Counts event drains, which the tests expect once per progress step.
class CountingPump : public EventPump {
 public:
  void DrainEvents() override { ++drains; }
  int drains = 0;
};

// Records, in order, the name of each entry the extraction reports as a progress step.
class RecordingStep : public ProgressStep {
 public:
  void Step(const PackageEntry& current) override { names.push_back(current.name); }
  std::vector<std::string> names;
};

class Extraction : public ::testing::Test {
 protected:
  // Each test gets its own folder, named by process id and test name, removed first in case an
  // earlier run left it behind.
  void SetUp() override {
    char temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::string(temp) + "qv_extract_" + std::to_string(GetCurrentProcessId()) + "_" + info->name() + "\\";
    std::filesystem::remove_all(root_);
    ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
    // The target lies one level down, so that a test can see what lands next to it.
    target_ = root_ + "target\\";
    packagePath_ = root_ + "test.pck";
  }
  // The error_code overload keeps a failed removal from throwing in TearDown.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Writes the package and extracts it; returns ExtractPackage's result.
  int Extract(const std::vector<Item>& items, const std::string& keepList = "", ProgressStep* step = nullptr) {
    // The package file is rewritten, opened and closed again on every call, so each Extract starts
    // from a fresh open.
    WriteBytes(packagePath_, MakePackage(items));
    EXPECT_EQ(package_.OpenPackage(packagePath_), 1) << package_.problem();
    const int result = package_.ExtractPackage(target_, keepList, Hooks(step));
    package_.ClosePackage();
    return result;
  }

  // The fixture's login, reporter and pump, with `step` as the progress.
  ExtractionHooks Hooks(ProgressStep* step = nullptr) { return ExtractionHooks{&login_, &reporter_, &pump_, step}; }

  // Reads a file below the target; a missing file adds a test failure and gives empty bytes.
  Bytes Contents(const std::string& name) {
    Bytes bytes;
    EXPECT_TRUE(ReadBytes(target_ + name, &bytes)) << name;
    return bytes;
  }

  std::string root_, target_, packagePath_;
  CountingReporter reporter_;
  CountingLogin login_;
  CountingPump pump_;
  Package package_;
};

TEST_F(Extraction, FoldersFilesAndTimes) {
  const Bytes big(200000, 0x5A);
  const std::vector<Item> items = {
      {"docs\\", kEntryFolder},
      {"docs\\readme.txt", kEntryFile, Text("Read me.\r\n"), false, kCreated + 1, kWritten + 1},
      {"docs\\deep\\er\\note.txt", kEntryFile, Text("deep"), true, kCreated + 2, kWritten + 2},
      {"empty folder\\", kEntryFolder},
      {"no backslash", kEntryFolder},  // still a folder
      {"empty.txt", kEntryFile, {}, false, kCreated + 3, kWritten + 3},
      {"future", 7},  // unknown kind: nothing done, nothing read
      {"bin/tool.exe", kEntryFile, big, false, kCreated + 4, kWritten + 4},
      {"packed.txt", kEntryFile, Text("a packed entry"), true, kCreated + 5, kWritten + 5},
  };
  // The target is given without its backslash and does not exist yet.
  WriteBytes(packagePath_, MakePackage(items));
  // OpenPackage lists every entry, the one of unknown kind included.
  ASSERT_EQ(package_.OpenPackage(packagePath_), 1);
  EXPECT_EQ(package_.entries().size(), items.size());
  CreateDirectoryA(target_.c_str(), nullptr);
  EXPECT_EQ(package_.ExtractPackage(target_.substr(0, target_.size() - 1), "", Hooks()), 1);
  package_.ClosePackage();

  EXPECT_TRUE(IsFolder(target_ + "docs"));
  EXPECT_TRUE(IsFolder(target_ + "docs\\deep\\er"));
  EXPECT_TRUE(IsFolder(target_ + "empty folder"));
  EXPECT_TRUE(IsFolder(target_ + "no backslash"));
  EXPECT_FALSE(IsFile(target_ + "future"));
  // Had no backslash been added to the target, readme.txt would have landed in a sibling folder
  // named targetdocs.
  EXPECT_FALSE(IsFile(root_ + "targetdocs\\readme.txt"));
  // Creation times are compared only where the probe shows that the file system keeps them.
  const bool checkCreation = FileSystemKeepsCreationTime(root_);
  if (!checkCreation) std::printf("note: this file system keeps no creation time; only last-write times checked\n");
  for (const Item& item : items) {
    if (item.kind != kEntryFile) continue;
    EXPECT_EQ(Contents(item.name), item.contents) << item.name;
    const Times times = TimesOf(target_ + item.name);
    EXPECT_EQ(times.written, item.written) << item.name;
    if (checkCreation) {
      EXPECT_EQ(times.created, item.created) << item.name;
    }
  }
  // Five items are files: readme.txt, note.txt, empty.txt, tool.exe and packed.txt, so the empty
  // file counts as written too.
  EXPECT_EQ(package_.counts().written, 5u);
  EXPECT_EQ(reporter_.reports, 0);
  EXPECT_FALSE(package_.damaged());
}

TEST_F(Extraction, KeepListRules) {
  struct Case {
    const char* keepList;
    bool iniKept, datKept, upperKept;
    int result;
  };
  // Only text up to the last "|" is split into extensions: "ini|dat" keeps only ini, while "ini"
  // with no "|" is one item. Matching is case-sensitive: "INI|" keeps c.INI but not a.ini. A kept
  // extension protects only files that already exist, so missing.ini is always written. The result
  // is 0 in each case with a list and 1 with the empty list.
  const Case cases[] = {
      {"ini|", true, false, false, 0},
      {"ini|dat", true, false, false, 0},  // one "|": only ini
      {"ini|dat|", true, true, false, 0},
      {"ini", true, false, false, 0},      // no "|": one item
      {"", false, false, false, 1},
      {"INI|", false, false, true, 0},
  };
  const std::vector<Item> items = {
      {"conf\\a.ini", kEntryFile, Text("new ini")},
      {"b.dat", kEntryFile, Text("new dat")},
      {"c.INI", kEntryFile, Text("new upper")},
      {"missing.ini", kEntryFile, Text("written though protected")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keepList);
    std::filesystem::remove_all(target_);
    CreateDirectoryA(target_.c_str(), nullptr);
    CreateDirectoryA((target_ + "conf").c_str(), nullptr);
    for (const char* name : {"conf\\a.ini", "b.dat", "c.INI"}) WriteBytes(target_ + name, Text("old"));
    // A kept file keeps its earlier write time, while a replaced one gets kWritten.
    const Times before = TimesOf(target_ + "conf\\a.ini");

    EXPECT_EQ(Extract(items, c.keepList), c.result);
    EXPECT_EQ(Contents("conf\\a.ini"), c.iniKept ? Text("old") : Text("new ini"));
    EXPECT_EQ(Contents("b.dat"), c.datKept ? Text("old") : Text("new dat"));
    EXPECT_EQ(Contents("c.INI"), c.upperKept ? Text("old") : Text("new upper"));
    EXPECT_EQ(Contents("missing.ini"), Text("written though protected"));
    EXPECT_EQ(TimesOf(target_ + "conf\\a.ini").written, c.iniKept ? before.written : kWritten);
  }
}

TEST_F(Extraction, SecondExtractionOverwritesTheFirst) {
  const std::vector<Item> items = {
      {"sub\\", kEntryFolder},
      {"sub\\a.txt", kEntryFile, Text("first contents"), true},
      {"b.txt", kEntryFile, Text("plain contents")},
      {"empty.txt", kEntryFile, {}},
  };
  EXPECT_EQ(Extract(items), 1);
  // Longer user contents and an emptied file made non-empty must both be replaced, so the second
  // extraction truncates as well as overwrites.
  WriteBytes(target_ + "sub\\a.txt", Text("changed by the user, and longer than before"));
  WriteBytes(target_ + "empty.txt", Text("no longer empty"));
  EXPECT_EQ(Extract(items), 1);
  EXPECT_EQ(Contents("sub\\a.txt"), Text("first contents"));
  EXPECT_EQ(Contents("b.txt"), Text("plain contents"));
  EXPECT_EQ(Contents("empty.txt"), Bytes());
  EXPECT_EQ(TimesOf(target_ + "sub\\a.txt").written, kWritten);
}

TEST_F(Extraction, HostileNamesWriteNothingOutsideTheTarget) {
  const std::string outside = root_ + "outside.txt";
  const std::vector<Item> items = {
      {"..\\outside.txt", kEntryFile, Text("escaped 1")},
      {"sub\\..\\..\\outside.txt", kEntryFile, Text("escaped 2"), true},
      {"\\outside.txt", kEntryFile, Text("rooted")},
      {"/outside.txt", kEntryFile, Text("rooted")},
      {root_ + "outside.txt", kEntryFile, Text("absolute")},
      {"\\\\server\\share\\outside.txt", kEntryFile, Text("unc")},
      {"C:outside.txt", kEntryFile, Text("drive relative")},
      {"good.txt:stream", kEntryFile, Text("stream")},
      {"..\\escaped folder\\", kEntryFolder},
      {"..", kEntryFolder},
      {"good.txt", kEntryFile, Text("stays in step")},
  };
  // Ten of the eleven names would leave the target or name a stream. Each is counted hostile and
  // skipped, and good.txt after them is still written, so skipping keeps the entries in step.
  EXPECT_EQ(Extract(items), 1);
  EXPECT_FALSE(IsFile(outside));
  EXPECT_FALSE(IsFolder(root_ + "escaped folder"));
  EXPECT_EQ(Contents("good.txt"), Text("stays in step"));
  EXPECT_EQ(package_.counts().hostile, 10u);
  EXPECT_EQ(package_.counts().written, 1u);
  EXPECT_EQ(reporter_.reports, 1);  // once per extraction
  // Hostile names alone mark the package damaged.
  EXPECT_TRUE(package_.damaged());
}

// Each damage helper changes one part of a packed block: its checksum, a stream byte, the stream's
// length, the magic's first byte or the header's unpacked size.
void FlipChecksum(Bytes& block) { block[kBlockChecksumOffset] ^= 0x01; }
void FlipStream(Bytes& block) { block[kBlockHeaderSize + 1] ^= 0x10; }
void CutStream(Bytes& block) { block.resize(kBlockHeaderSize + 4); }
void NoMagic(Bytes& block) { block[0] = 'X'; }
// With declaredSize 0 only the header disagrees with the directory; with declaredSize set as well,
// both agree on a size too large to allocate.
void HugeHeader(Bytes& block) { StoreLe32(block.data() + kBlockUnpackedSizeOffset, 0x7FFFFFF0); }

TEST_F(Extraction, DamagedBlocksLeaveNoWrongFile) {
  const Bytes contents = Text("contents that the block should have held");
  struct Case {
    const char* what;
    void (*damage)(Bytes&);
    uint32_t declaredSize;
  };
  const Case cases[] = {
      {"bad checksum", FlipChecksum, 0},
      {"corrupt stream", FlipStream, 0},
      {"stream cut short", CutStream, 0},
      {"no block magic", NoMagic, 0},
      {"header and directory disagree", HugeHeader, 0},
      {"size that cannot be allocated", HugeHeader, 0x7FFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(target_);
    CreateDirectoryA(target_.c_str(), nullptr);
    WriteBytes(target_ + "existing.txt", Text("the earlier installation's file"));
    reporter_.reports = 0;
    std::vector<Item> items = {
        {"new.txt", kEntryFile, contents, true},
        {"existing.txt", kEntryFile, contents, true},
        {"after.txt", kEntryFile, Text("after the damage"), true},
    };
    // Only the first two entries are damaged; after.txt stays intact to show that extraction goes
    // on past them.
    for (int i = 0; i < 2; ++i) {
      items[i].damage = c.damage;
      items[i].declaredSize = c.declaredSize;
    }
    EXPECT_EQ(Extract(items), 1);
    // A damaged block neither creates a new file nor replaces an existing one.
    EXPECT_FALSE(IsFile(target_ + "new.txt"));
    EXPECT_EQ(Contents("existing.txt"), Text("the earlier installation's file"));
    EXPECT_EQ(Contents("after.txt"), Text("after the damage"));
    // Two damaged entries, yet only one report.
    EXPECT_EQ(package_.counts().damaged, 2u);
    EXPECT_EQ(reporter_.reports, 1);
  }
}

TEST_F(Extraction, MissingOrForeignPackageIsReportedAndWritesNothing) {
  struct Case {
    const char* what;
    Bytes file;  // empty: no file at all
  };
  Bytes cut = MakePackage({{"a.txt", kEntryFile, Text("a")}});
  // Cutting the last 3 bytes of a real package is already enough for OpenPackage to refuse it.
  cut.resize(cut.size() - 3);
  const Case cases[] = {
      {"no file", {}},
      {"not a package", Text("MZ just a program")},
      {"cut short", cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA(packagePath_.c_str());
    if (!c.file.empty()) WriteBytes(packagePath_, c.file);
    reporter_.reports = 0;
    EXPECT_EQ(package_.OpenPackage(packagePath_), 0);
    EXPECT_TRUE(package_.entries().empty());
    // Extracting a package that failed to open still returns 1, creates no target folder and
    // reports once.
    EXPECT_EQ(package_.ExtractPackage(target_, "", Hooks()), 1);
    package_.ClosePackage();
    EXPECT_FALSE(IsFolder(target_));
    EXPECT_EQ(reporter_.reports, 1);
    // ExtractSetupFiles opens the path itself, as its success with the rewritten file below shows.
    EXPECT_EQ(ExtractSetupFiles(package_, packagePath_, target_, Hooks()), SetupFilesResult::kDamaged);
  }
  WriteBytes(packagePath_, MakePackage({{"setup.ini", kEntryFile, Text("[Settings]\r\n")}}));
  EXPECT_EQ(ExtractSetupFiles(package_, packagePath_, target_, Hooks()), SetupFilesResult::kExtracted);
  EXPECT_EQ(Contents("setup.ini"), Text("[Settings]\r\n"));
}

TEST_F(Extraction, UncreatableFileIsPassedOverAfterOneLogin) {
  CreateDirectoryA(target_.c_str(), nullptr);
  WriteBytes(target_ + "locked.txt", Text("held open"));
  // Opening with no sharing keeps the extraction from replacing the file while the test holds it.
  HANDLE holder = CreateFileA((target_ + "locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  RecordingStep step;
  const int result = Extract({{"locked.txt", kEntryFile, Text("new")},
                              {"empty-locked.txt", kEntryFile, {}},
                              {"next.txt", kEntryFile, Text("next")}},
                             "", &step);
  CloseHandle(holder);
  EXPECT_EQ(result, 1);
  // The failed create asks for a login once; the file is then passed over and counted unwritable,
  // and next.txt is still written.
  EXPECT_EQ(login_.logins, 1);
  EXPECT_EQ(Contents("locked.txt"), Text("held open"));
  EXPECT_EQ(Contents("next.txt"), Text("next"));
  EXPECT_EQ(package_.counts().unwritable, 1u);
  // The progress step runs for every file with contents, also the one that
  // could not be created, and each step drains the window events.
  EXPECT_EQ(step.names, (std::vector<std::string>{"locked.txt", "next.txt"}));
  EXPECT_EQ(pump_.drains, 2);
  EXPECT_EQ(reporter_.reports, 0);
}

TEST_F(Extraction, DeviceNamesAndTrimmedNamesAreRefused) {
  // Each would reach a device or land on another entry's file: "a.txt." and
  // "a.txt " are "a.txt" to Windows.
  const std::vector<Item> items = {
      {"a.txt", kEntryFile, Text("the real a.txt")},
      {"con.txt", kEntryFile, Text("console")},
      {"sub\\NUL", kEntryFile, Text("nothing")},
      {"COM1\\port.txt", kEntryFile, Text("port")},
      {"lpt1", kEntryFolder},
      {"a.txt.", kEntryFile, Text("trailing dot")},
      {"a.txt ", kEntryFile, Text("trailing blank")},
      {"dots.\\b.txt", kEntryFile, Text("folder with a dot")},
  };
  EXPECT_EQ(Extract(items), 1);
  EXPECT_EQ(Contents("a.txt"), Text("the real a.txt"));
  // Refused entries leave no parent folder behind.
  EXPECT_FALSE(IsFolder(target_ + "sub"));
  EXPECT_FALSE(IsFolder(target_ + "dots"));
  // Seven of the eight names are refused, so the trailing-dot and trailing-blank names cannot
  // overwrite a.txt.
  EXPECT_EQ(package_.counts().hostile, 7u);
  EXPECT_EQ(package_.counts().written, 1u);
  EXPECT_EQ(reporter_.reports, 1);
}

TEST_F(Extraction, PathsBeyondTheSystemLimitsAreRefusedBeforeAnythingIsMade) {
  // The names are cut to lengths that put the full path just inside and just
  // outside the limits, whatever the length of the test's own folder.
  const size_t room = 259 - target_.size();  // a file path of 259 characters still fits
  ASSERT_GT(room, 40u);
  // Worked example: a target_ of 60 characters gives room 199, so deep is 169 d's and a backslash,
  // and target_ plus fits is 60 + 170 + 29 = 259.
  const std::string deep = std::string(room - 30, 'd') + "\\";
  const std::string fits = deep + std::string(29, 'f');  // exactly 259 characters in all
  const std::string tooLong = fits + "x";
  // With that target_, the folder is 60 + 188 = 248 characters, and it is refused even though
  // longFolder + "a.txt" would be 254, inside the file limit.
  const std::string longFolder = std::string(room - 11, 'e') + "\\";  // 248 without its "\"
  RecordingStep step;
  const int result = Extract({{fits, kEntryFile, Text("fits")},
                              {tooLong, kEntryFile, Text("too long")},
                              {longFolder + "inner\\", kEntryFolder},
                              {longFolder + "a.txt", kEntryFile, Text("in a folder too long")},
                              {"after.txt", kEntryFile, Text("stays in step")}},
                             "", &step);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Contents(fits), Text("fits"));
  EXPECT_FALSE(IsFile(target_ + tooLong));
  EXPECT_FALSE(IsFolder(target_ + longFolder));  // nothing of it is made
  EXPECT_EQ(Contents("after.txt"), Text("stays in step"));
  // Unwritable counts tooLong, the inner folder and a.txt; written counts fits and after.txt.
  EXPECT_EQ(package_.counts().unwritable, 3u);
  EXPECT_EQ(package_.counts().written, 2u);
  EXPECT_EQ(login_.logins, 0);  // no login can make such a path fit
  EXPECT_EQ(reporter_.reports, 0);  // nothing is damaged
  // Progress steps include the refused files, but not the folder entry.
  EXPECT_EQ(step.names, (std::vector<std::string>{fits, tooLong, longFolder + "a.txt", "after.txt"}));
}

// Keeps the maximum and every position, so a test can compare the whole sequence.
class RecordingDisplay : public ProgressDisplay {
 public:
  void SetProgressMaximum(uint64_t maximum) override { this->maximum = maximum; }
  void SetProgressPosition(uint64_t position) override { positions.push_back(position); }
  uint64_t maximum = 0;
  std::vector<uint64_t> positions;
};

TEST_F(Extraction, ProgramFilesFromSetupPackageOrSplitFile) {
  const std::vector<Item> items = {
      {"app.exe", kEntryFile, Bytes(3000, 0x11)},
      {"settings.ini", kEntryFile, Text("[Settings]\r\n")},
      {"data\\", kEntryFolder},
      {"data\\big.bin", kEntryFile, Bytes(5000, 0x22), true},
  };
  const Bytes package = MakePackage(items);
  RunRecord record;
  record.setupFolder = root_ + "setup\\";
  record.installerFile = root_ + "Install.exe";
  record.installFolder = root_ + "Program Files\\My App\\";  // two missing levels
  // The same keep-list rules as ExtractPackage's, taken here from the configuration.
  record.config.noCopyExt = "ini|";
  CreateDirectoryA(record.setupFolder.c_str(), nullptr);
  WriteBytes(record.setupFolder + "setup.pck", package);

  RecordingDisplay display;
  EXPECT_EQ(ExtractProgramFiles(package_, record, Hooks(), true, &display), 0);
  // The maximum is the sum of the file sizes: 3000 for app.exe, 12 for settings.ini and 5000 for
  // big.bin.
  EXPECT_EQ(display.maximum, 3000u + 12 + 5000);
  // Positions advance by each file's unpacked size, from 0 up to 8012, which equals the maximum;
  // with false as the fourth argument, no positions are sent.
  EXPECT_EQ(display.positions, (std::vector<uint64_t>{0, 3000, 3012, 8012}));
  Bytes back;
  // The two missing levels of the install folder were created on the way.
  ASSERT_TRUE(ReadBytes(record.installFolder + "data\\big.bin", &back));
  EXPECT_EQ(back, Bytes(5000, 0x22));

  // Split: Install.pkj beside Install.exe; the protected ini stays.
  record.config.split = 1;
  WriteBytes(record.installFolder + "settings.ini", Text("the user's settings"));
  // Removing setup.pck shows that the split run does not read it.
  DeleteFileA((record.setupFolder + "setup.pck").c_str());
  WriteBytes(root_ + "Install.pkj", package);
  display = RecordingDisplay();
  EXPECT_EQ(ExtractProgramFiles(package_, record, Hooks(), false, &display), 0);
  EXPECT_TRUE(display.positions.empty());
  ASSERT_TRUE(ReadBytes(record.installFolder + "settings.ini", &back));
  EXPECT_EQ(back, Text("the user's settings"));
  // settings.ini exists this time, so the ini rule keeps it and counts it once as kept.
  EXPECT_EQ(package_.counts().kept, 1u);
  EXPECT_EQ(reporter_.reports, 0);

  // The split file missing: nothing to install, and the user is told.
  DeleteFileA((root_ + "Install.pkj").c_str());
  // Only the report and the damaged flag are checked here, not the result.
  ExtractProgramFiles(package_, record, Hooks(), true, &display);
  EXPECT_EQ(reporter_.reports, 1);
  EXPECT_TRUE(package_.damaged());
}

}  // namespace
}  // namespace qv
