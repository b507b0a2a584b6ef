/*
 * Writes and reads the installation journal: an 8-byte header, then records, each framed by a
 * payload size and an FNV-1a check of the payload. EncodeJournalRecord builds the payload with
 * PutText and PutU32, then puts the size and check in front of it. ReadJournal walks the frames
 * and verifies each check, then passes the payload to ReadPayload, which parses its fields through
 * PayloadReader within the payload's bounds. A short or damaged final frame ends the reading and
 * keeps the earlier records; a well-framed payload that does not parse, or a begin record out of
 * place, discards every record.
 */
#include "platform/install_journal_format.h"

#include <cstring>

#include "base/little_endian.h"

namespace qv {
namespace {

void PutU32(std::string& out, uint32_t value) {
  uint8_t bytes[4];
  StoreLe32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

bool PutText(std::string& out, const std::string& text) {
  // The writer applies the reader's own limits, so any text it writes reads back; kJournalTextMax
  // fits the u16 length.
  if (text.size() > kJournalTextMax || text.find('\0') != std::string::npos) return false;
  // Low byte first, matching LoadLe16 in PayloadReader::Text.
  out.push_back(static_cast<char>(text.size() & 0xFF));
  out.push_back(static_cast<char>(text.size() >> 8));
  out += text;
  return true;
}

// Reads the fields of one payload strictly inside its bounds.
class PayloadReader {
 public:
  PayloadReader(const uint8_t* bytes, size_t size) : at_(bytes), end_(bytes + size) {}

  bool U8(uint8_t* value) {
    if (end_ - at_ < 1) return false;
    *value = *at_++;
    return true;
  }
  bool U32(uint32_t* value) {
    if (end_ - at_ < 4) return false;
    *value = LoadLe32(at_);
    at_ += 4;
    return true;
  }
  bool Text(std::string* text) {
    if (end_ - at_ < 2) return false;
    const size_t length = LoadLe16(at_);
    at_ += 2;
    // The length is checked against the bytes left before assign, so a forged length never reads
    // past end_.
    if (length > kJournalTextMax || static_cast<size_t>(end_ - at_) < length) return false;
    text->assign(reinterpret_cast<const char*>(at_), length);
    at_ += length;
    return text->find('\0') == std::string::npos;
  }
  bool Blob(std::string* data) {
    uint32_t length = 0;
    // The u32 length is bounded by kJournalDataMax and by the bytes left before anything is
    // copied.
    if (!U32(&length) || length > kJournalDataMax || static_cast<size_t>(end_ - at_) < length) return false;
    data->assign(reinterpret_cast<const char*>(at_), length);
    at_ += length;
    return true;
  }
  bool AtEnd() const { return at_ == end_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

bool ReadPayload(const uint8_t* bytes, size_t size, JournalRecord* record) {
  PayloadReader in(bytes, size);
  uint8_t kind = 0;
  if (!in.U8(&kind)) return false;
  // A kind byte outside 1..8 matches no case below, so ok stays false and the payload is refused.
  record->kind = static_cast<JournalKind>(kind);
  bool ok = false;
  switch (record->kind) {
    case JournalKind::kBegin: ok = in.Text(&record->path) && in.Text(&record->second); break;
    case JournalKind::kFileCreated:
    case JournalKind::kFolderCreated: ok = in.Text(&record->path); break;
    case JournalKind::kFileMovedAside:
    case JournalKind::kFileCopiedAside:
      // The kept name is later appended to the kept-aside folder, so only "k" and digits are
      // accepted and no separator or ".." can get in.
      ok = in.Text(&record->path) && in.Text(&record->second) && IsKeptName(record->second);
      break;
    case JournalKind::kRegistryKey: ok = in.U32(&record->root) && in.Text(&record->path); break;
    case JournalKind::kRegistryValue: {
      uint8_t existed = 0;
      ok = in.U32(&record->root) && in.Text(&record->path) && in.Text(&record->second) && in.U8(&existed) &&
           existed <= 1 && in.U32(&record->type) && in.Blob(&record->data);
      record->existed = existed != 0;
      break;
    }
    case JournalKind::kCommitted: ok = true; break;
  }
  // The fields must fill the payload exactly; any bytes left over refuse the record.
  return ok && in.AtEnd();
}

}  // namespace

uint32_t JournalCheck(const uint8_t* bytes, size_t size) {
  // FNV-1a offset basis and prime; an empty payload checks as 2166136261.
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

bool IsKeptName(const std::string& name) {
  // "k" and 1 to 10 digits, enough for any uint32 (4294967295 has 10): "k12" passes, "k" and "k1a"
  // fail.
  if (name.size() < 2 || name.size() > 11 || name[0] != 'k') return false;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

std::string KeptName(uint32_t number) { return "k" + std::to_string(number); }

std::string EncodeJournalHeader() {
  // 4 magic bytes and the u32 version make the 8 bytes of kJournalHeaderSize.
  std::string out(kJournalMagic, sizeof kJournalMagic);
  PutU32(out, kJournalVersion);
  return out;
}

std::string EncodeJournalRecord(const JournalRecord& record) {
  std::string payload(1, static_cast<char>(record.kind));
  bool ok = true;
  switch (record.kind) {
    case JournalKind::kBegin: ok = PutText(payload, record.path) && PutText(payload, record.second); break;
    case JournalKind::kFileCreated:
    case JournalKind::kFolderCreated: ok = PutText(payload, record.path); break;
    case JournalKind::kFileMovedAside:
    case JournalKind::kFileCopiedAside:
      ok = IsKeptName(record.second) && PutText(payload, record.path) && PutText(payload, record.second);
      break;
    case JournalKind::kRegistryKey:
      PutU32(payload, record.root);
      ok = PutText(payload, record.path);
      break;
    case JournalKind::kRegistryValue:
      PutU32(payload, record.root);
      // The other fields are still appended when ok is false, but that payload is dropped by the
      // empty return below.
      ok = PutText(payload, record.path) && PutText(payload, record.second) && record.data.size() <= kJournalDataMax;
      payload.push_back(record.existed ? 1 : 0);
      PutU32(payload, record.type);
      PutU32(payload, static_cast<uint32_t>(record.data.size()));
      payload += record.data;
      break;
    case JournalKind::kCommitted: break;
    default: ok = false; break;
  }
  // Failure is an empty string, never a partial record.
  if (!ok) return std::string();
  std::string out;
  PutU32(out, static_cast<uint32_t>(payload.size()));
  // The check covers only the payload, not the size in front of it.
  PutU32(out, JournalCheck(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return out + payload;
}

JournalReading ReadJournal(const uint8_t* bytes, size_t size) {
  JournalReading reading;
  // The size test comes first so that memcmp and the read at bytes + 4 stay inside the buffer;
  // failing any test leaves the default kNotJournal with no records.
  if (size < kJournalHeaderSize || size > kJournalFileMax ||
      std::memcmp(bytes, kJournalMagic, sizeof kJournalMagic) != 0 || LoadLe32(bytes + 4) != kJournalVersion) {
    return reading;
  }
  size_t at = kJournalHeaderSize;
  while (at < size) {
    const size_t left = size - at;
    if (left < kJournalRecordHead) {
      reading.status = JournalReadStatus::kCutShort;
      return reading;
    }
    const uint32_t payloadSize = LoadLe32(bytes + at);
    const uint32_t check = LoadLe32(bytes + at + 4);
    // left is at least 8 here, so left - kJournalRecordHead cannot wrap; size 0 is refused because
    // every payload has a kind byte.
    if (payloadSize == 0 || payloadSize > kJournalRecordMax || payloadSize > left - kJournalRecordHead ||
        JournalCheck(bytes + at + kJournalRecordHead, payloadSize) != check) {
      // A record that was being written when the run ended: the journal
      // ends before it.
      reading.status = JournalReadStatus::kCutShort;
      return reading;
    }
    JournalRecord record;
    if (!ReadPayload(bytes + at + kJournalRecordHead, payloadSize, &record)) {
      // Whole and checked, yet not a record of ours: nothing of it is acted on.
      reading.records.clear();
      reading.status = JournalReadStatus::kNotJournal;
      return reading;
    }
    // The first record opens the journal and no other may.
    if ((reading.records.empty()) != (record.kind == JournalKind::kBegin)) {
      reading.records.clear();
      reading.status = JournalReadStatus::kNotJournal;
      return reading;
    }
    reading.records.push_back(std::move(record));
    at += kJournalRecordHead + payloadSize;
  }
  // Reached only when the last record ends exactly at size.
  reading.status = JournalReadStatus::kOk;
  return reading;
}

}  // namespace qv
