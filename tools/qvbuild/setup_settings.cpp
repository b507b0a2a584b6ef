#include "setup_settings.h"

#include "base/decimal_text.h"
#include "base/ini_parse.h"
#include "base/low_bits.h"
#include "platform/ini_file.h"

namespace qv::build {

uint8_t ReadSplitSetting(const std::string& setupIniPath) {
  PreferenceFile ini;
  ini.OpenIniFile(setupIniPath);
  uint8_t split = 0;
  if (ini.SelectIniGroup("Settings")) split = static_cast<uint8_t>(ini.ReadIniInteger("Split", 0));
  ini.CloseIniFile();
  return split;
}

uint8_t SplitSettingOfText(const std::vector<uint8_t>& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  std::vector<IniLine> lines;
  ParseIniText(buffer.data(), lines);
  bool inSettings = false;
  for (const IniLine& line : lines) {
    if (line.kind == IniLineKind::Group) {
      if (inSettings) break;
      inSettings = IniNamesEqual(line.name, "Settings");
    } else if (inSettings && line.kind == IniLineKind::Key && IniNamesEqual(line.name, "Split")) {
      return LowByte(ParseDecimalPrefix(line.value));
    }
  }
  return 0;
}

}  // namespace qv::build
