// The development tool's open command is read from the registry, where any
// program may have written anything. Any text must give a folder without a
// fault, and the folder is the piece of the command that the rule names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/folders.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string command(reinterpret_cast<const char*>(data), size);
  const std::string folder = qv::ToolFolderFromCommand(command);

  // Where the folder may come from: after one leading quote, before the first
  // "|", and no further than the "%" of the first "%1".
  const size_t begin = (!command.empty() && command[0] == '"') ? 1 : 0;
  size_t limit = command.size();
  const size_t argument = command.find("%1");
  if (argument != std::string::npos) limit = argument + 1;
  const size_t bar = command.find('|', begin);
  if (bar != std::string::npos && bar < limit) limit = bar;

  Check(folder.size() <= limit - std::min(begin, limit));
  Check(command.compare(begin, folder.size(), folder) == 0);
  if (folder.empty()) {
    // No separator in the part the rule looks at.
    for (size_t i = begin; i < limit; ++i) Check(!IsSeparator(command[i]));
    return 0;
  }
  // The folder ends at the last separator of that part.
  Check(IsSeparator(folder.back()));
  for (size_t i = begin + folder.size(); i < limit; ++i) Check(!IsSeparator(command[i]));
  return 0;
}
