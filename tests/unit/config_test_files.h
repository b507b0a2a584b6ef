#pragma once
// A scratch folder per test for setup.ini and language files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qv::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("qv_cfg_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
      if (c == '/' || c == '\\') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes `bytes` to the file `name` in the folder and returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return file.string();
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  // The folder itself, with a trailing separator, as the setup folder is passed.
  std::string Folder() const { return (path_ / "").string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace qv::testing
