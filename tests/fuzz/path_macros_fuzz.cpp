// Folder rules against a system whose folders come from the input.
// Layout: one flag byte (bit 0: relative to Program Files, bit 1: the version
// test), then lines: the path, then the folders and registry values in the
// order of kFields below. Folder values are kept short so that macros inside
// folders cannot blow the expansion up beyond what a test can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/path.h"
#include "fake_system_folders.h"
#include "platform/folders.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr size_t kMaxPath = 256;
constexpr size_t kMaxValue = 16;
constexpr size_t kMaxCommand = 600;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool EndsWithSeparatorOrEmpty(const std::string& folder) {
  return folder.empty() || folder.back() == '\\' || folder.back() == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool relative = data[0] & 1;
  std::vector<std::string> lines = SplitLines(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  lines.resize(18);
  std::string path = lines[0].substr(0, kMaxPath);
  auto value = [&](size_t i) { return lines[i].substr(0, kMaxValue); };
  auto command = [&](size_t i) { return lines[i].substr(0, kMaxCommand); };

  using qv::RegistryRoot;
  qv::testing::FakeSystemFolders system;
  system.versionTest = (data[0] & 2) != 0;
  system.current = value(1);
  system.system = value(2);
  system.windows = value(3);
  system.temp = value(4);
  const int32_t shellCodes[] = {0, 2, 5, 7, 20, 26};
  for (size_t i = 0; i < 6; ++i) {
    if (!lines[5 + i].empty()) system.shell[shellCodes[i]] = value(5 + i);
  }
  system.SetProgramFiles(value(11));
  system.SetCommonFiles(value(12));
  system.SetIonicWindBin("Aurora", value(13));
  system.SetIonicWindBin("Emergence BASIC", value(14));
  system.commands[{RegistryRoot::ClassesRoot, "Applications\\PureBasic.exe\\shell\\open\\command"}] = command(15);
  system.commands[{RegistryRoot::CurrentUser, "Software\\Classes\\PureBasic.exe\\shell\\open\\command"}] = command(16);
  system.commands[{RegistryRoot::LocalMachine, "Software\\Classes\\PureBasic.exe\\shell\\open\\command"}] = command(17);

  for (int32_t code : {-10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 2, 5, 7, 20, 26, 43}) {
    const std::string folder = qv::SpecialFolder(code, system);
    Check(folder.empty() || folder.back() == '\\');
  }
  for (size_t i = 15; i <= 17; ++i) {
    const std::string folder = qv::ToolFolderFromCommand(command(i));
    Check(folder.size() <= command(i).size() && EndsWithSeparatorOrEmpty(folder));
  }

  const std::string expanded = qv::ExpandFolderMacros(path, relative, system);
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') Check(expanded == path);

  const std::string withBackslash = qv::AddBackslash(path);
  Check(!withBackslash.empty() && withBackslash.back() == '\\');
  for (const std::string& step : qv::FolderPathSteps(path)) {
    Check(!step.empty() && withBackslash.compare(0, step.size(), step) == 0 && withBackslash[step.size()] == '\\');
  }
  return 0;
}
