#pragma once
// A scratch folder per test for setup.ini, language files and extractions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace qv::testing {

// Named after the test and this run of the test program, so that two runs
// on one machine (two build folders, two checkouts) never share a folder.
class ScratchFolder {
 public:
  ScratchFolder() {
    static const std::string run = std::to_string(std::random_device()());
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "qv_" + run + "_" + info->test_suite_name() + "_" + info->name();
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
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qv::testing
