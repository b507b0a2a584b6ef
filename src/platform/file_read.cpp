/*
 * Appends a whole file to `text` in 16 KB reads until end of file; a read error returns false with
 * earlier chunks already appended.
 */
#include "platform/file.h"

namespace qv {

bool ReadWholeFile(const std::string& path, std::string& text) {
  File file;
  if (!file.Open(path, FileOpen::ReadShared)) return false;
  char buffer[16384];
  for (;;) {
    const int64_t got = file.ReadSome(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace qv
