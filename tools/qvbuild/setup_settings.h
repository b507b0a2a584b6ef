#pragma once
// The one setup.ini value that the builder acts on: Settings.Split, which puts
// the program files into a ".pkj" file beside the installer.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::build {

// Read with the installer's own preference-file class; low 8 bits, as the
// installer keeps them.
uint8_t ReadSplitSetting(const std::string& setupIniPath);
// The same from the bytes of a setup.ini (for verify, which reads it from a
// package).
uint8_t SplitSettingOfText(const std::vector<uint8_t>& text);

}  // namespace qv::build
