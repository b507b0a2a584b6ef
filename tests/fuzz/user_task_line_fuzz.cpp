// Task lines are outside input: any byte string must split and read without a
// fault, and the rules that hold for every line are checked here.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/user_task_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  const std::string line(reinterpret_cast<const char*>(data), size);

  // Splitting loses nothing: the fields joined with "|" give the line back.
  const TaskFields fields(line);
  std::string joined;
  for (size_t i = 1; i <= fields.Count(); ++i) joined += (i > 1 ? "|" : "") + fields[i];
  if (joined != line || fields.Count() != CountChar(line, '|') + 1) __builtin_trap();
  // The kind is the first field's, whatever follows it.
  if (UserTaskKind(line) != UserTaskKind(fields[1])) __builtin_trap();
  (void)ReadTaskDecimal(line);
  // Without placeholders a text is left as it is.
  const std::string replaced = ReplacePreferencePlaceholders(line, "C:\\I\\", "C:\\S\\", 7);
  if (line.find('%') == std::string::npos && replaced != line) __builtin_trap();
  if (LinkFileName(line).size() < line.size()) __builtin_trap();
  return 0;
}
