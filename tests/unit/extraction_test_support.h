// What the extraction tests share: bytes from text, a whole file's bytes, and
// a damage reporter that counts how often it was told.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "package/extraction.h"

namespace qv::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CountingReporter : public DamageReporter {
 public:
  void ReportDamagedInstallation() override { ++reports; }
  int reports = 0;
};

}  // namespace qv::test
