#pragma once
// The installation journal: what an installation changed, written as it goes
// into the kept-aside folder, so that a failed installation, or the next run
// after a killed one, can put everything back. docs/install-journal.md draws
// the same layout for readers outside the code.
//
// The file is append-only: a header, then records, each flushed before the
// change it describes is made. A record cut short by a power loss or a kill
// fails its length or check and ends the journal there; what came before it
// stands. All numbers are little-endian.
//
//   header   4  "QVJ1"
//            4  u32 format version (1)
//   record   4  u32 payload size (1 .. kJournalRecordMax)
//            4  u32 check: FNV-1a (32 bit) of the payload
//            n  payload: u8 kind, then the fields of that kind
//   text     2  u16 length (0 .. kJournalTextMax), then that many bytes, no zero
//   blob     4  u32 length (0 .. kJournalDataMax), then that many bytes
//
//   kind  fields
//   1 kBegin           text installation folder, text kept-aside folder
//   2 kFileCreated     text path
//   3 kFileMovedAside  text path, text kept name (a file of the kept-aside folder)
//   4 kFileCopiedAside text path, text kept name
//   5 kFolderCreated   text path
//   6 kRegistryKey     u32 root, text key (a key this run created)
//   7 kRegistryValue   u32 root, text key, text value name, u8 existed,
//                      u32 type, blob data (the value it replaced)
//   8 kCommitted       (nothing: the installation succeeded)
//
// The reader takes the journal as outside input (it lies in a folder that a
// killed run left behind): every length is checked before it is used, and a
// record whose fields do not fill its payload exactly is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

constexpr char kJournalMagic[4] = {'Q', 'V', 'J', '1'};
constexpr uint32_t kJournalVersion = 1;
constexpr size_t kJournalHeaderSize = 8;
constexpr size_t kJournalRecordHead = 8;
constexpr size_t kJournalTextMax = 4096;
constexpr size_t kJournalDataMax = 1u << 20;
constexpr size_t kJournalRecordMax = 1 + 4 + 3 * (2 + kJournalTextMax) + 1 + 4 + 4 + kJournalDataMax;
// A journal larger than this is not read at all.
constexpr size_t kJournalFileMax = size_t(64) << 20;

enum class JournalKind : uint8_t {
  kBegin = 1,
  kFileCreated = 2,
  kFileMovedAside = 3,
  kFileCopiedAside = 4,
  kFolderCreated = 5,
  kRegistryKey = 6,
  kRegistryValue = 7,
  kCommitted = 8,
};

struct JournalRecord {
  JournalKind kind = JournalKind::kBegin;
  std::string path;    // installation folder, file, folder or registry key
  std::string second;  // kept-aside folder, kept name or value name
  uint32_t root = 0;   // registry root (the system's predefined key number)
  bool existed = false;
  uint32_t type = 0;
  std::string data;
};

enum class JournalReadStatus {
  kOk,          // every byte read into records
  kCutShort,    // the records up to a cut-short or damaged last one
  kNotJournal,  // no header, another version, too large, or a record that breaks the layout
};

struct JournalReading {
  JournalReadStatus status = JournalReadStatus::kNotJournal;
  std::vector<JournalRecord> records;
};

std::string EncodeJournalHeader();
// The record with its size and check; empty when a field exceeds its limit.
std::string EncodeJournalRecord(const JournalRecord& record);
JournalReading ReadJournal(const uint8_t* bytes, size_t size);

uint32_t JournalCheck(const uint8_t* bytes, size_t size);

// A kept name as the writer makes them ("k" and a decimal number); anything
// else read from a journal is refused, so that no path can hide in it.
bool IsKeptName(const std::string& name);
std::string KeptName(uint32_t number);

}  // namespace qv
