#pragma once
// Scratch folders for the wizard's Windows tests: files and folders made by a
// test and removed again, deepest first, when it ends.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv::test {

class WizardScratch {
 public:
  WizardScratch() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    folder_ = std::string(temp) + "qv_wizard_" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(counter++) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  ~WizardScratch() {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) DeleteFileA(it->c_str());
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryA(it->c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  WizardScratch(const WizardScratch&) = delete;
  WizardScratch& operator=(const WizardScratch&) = delete;

  // The file `name` (relative, its folders made already) with `bytes`.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    files_.push_back(path);
    return path;
  }
  // The folder `name` (relative; parents first) with its "\".
  std::string MakeFolder(const std::string& name) {
    const std::string path = folder_ + name;
    CreateDirectoryA(path.c_str(), nullptr);
    folders_.push_back(path);
    return path + "\\";
  }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};

}  // namespace qv::test
