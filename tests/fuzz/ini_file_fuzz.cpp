// Preference files from arbitrary bytes. Two properties beyond "no crash, no
// out-of-bounds access":
//   - write-back is idempotent: parsing what write-back produced and writing
//     it back again gives the same bytes;
//   - a key written into a group reads back after close and reopen.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/ini_parse.h"
#include "platform/ini_file.h"

namespace {

std::string Normalise(const std::string& bytes, bool utf8) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.push_back(0);
  buffer.push_back(0);
  std::vector<qv::IniLine> lines;
  qv::ParseIniText(buffer.data(), lines);
  return qv::ComposeIniText(lines, utf8);
}

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "ini_file_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string once = Normalise(bytes, false);
  Require(Normalise(once, false) == once, "write-back is not idempotent");

  static const std::string path = "/tmp/qv_ini_fuzz_" + std::to_string(getpid()) + ".ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Names and texts for the reads come from the input too.
  const std::string group = bytes.substr(0, size % 7);
  const std::string key = bytes.substr(size / 2, size % 5);
  qv::PreferenceFile ini;
  ini.OpenIniFile(path);
  ini.ReadIniString(key, "d");
  ini.ReadIniInteger(key, 1);
  ini.SelectIniGroup(group);
  ini.ReadIniString(key);
  ini.ReadIniInteger(key, -1);
  ini.WriteIniString(key, group);
  ini.SelectIniGroup("QvFuzzGroup");
  ini.WriteIniString("QvFuzzKey", "value one");
  ini.WriteIniInteger("QvFuzzNumber", -12345);
  ini.CloseIniFile();

  ini.OpenIniFile(path);
  Require(ini.SelectIniGroup("qvfuzzgroup") == 1, "written group missing");
  Require(ini.ReadIniString("qvfuzzkey") == "value one", "written text lost");
  Require(ini.ReadIniInteger("QVFUZZNUMBER", 0) == -12345, "written number lost");
  ini.CloseIniFile();
  std::remove(path.c_str());
  return 0;
}
