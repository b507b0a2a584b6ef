// The installation journal from arbitrary bytes: the reader stays inside the
// input, and every record it accepts is written back to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/install_journal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::JournalReading reading = qv::ReadJournal(data, size);
  if (reading.status == qv::JournalReadStatus::kNotJournal) return 0;
  std::string again = qv::EncodeJournalHeader();
  for (const qv::JournalRecord& record : reading.records) {
    if (record.kind == qv::JournalKind::kFileMovedAside || record.kind == qv::JournalKind::kFileCopiedAside) {
      if (!qv::IsKeptName(record.second)) std::abort();
    }
    again += qv::EncodeJournalRecord(record);
  }
  if (again.size() > size ||
      again.compare(0, again.size(), std::string(reinterpret_cast<const char*>(data), again.size())) != 0) {
    std::fprintf(stderr, "install_journal_fuzz: the records do not write back to their bytes\n");
    std::abort();
  }
  return 0;
}
