#pragma once
// Preference files: the INI-style text files of the installer (setup.ini, the
// language files, uninstall.dat and the files that user tasks edit).
//
// One object holds one open file. The file is read in one piece and split in
// place; writes change the in-memory line list, and the whole file is written
// back at close when something changed. Names compare without regard to the
// case of the ASCII letters only. A file that began with the UTF-8 byte-order
// mark is read and written as UTF-8; its values travel as single-byte text
// (U+0000..U+00FF).
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class PreferenceFile {
 public:
  PreferenceFile();
  ~PreferenceFile();  // closes as CloseIniFile does (writing back a changed file)
  PreferenceFile(const PreferenceFile&) = delete;
  PreferenceFile& operator=(const PreferenceFile&) = delete;

  // Opens and parses the file, closing any open one first. A missing file
  // reads as empty; writes then create it at close.
  void OpenIniFile(const std::string& path);
  // True when the group exists or the name is empty; false when it is missing
  // (it becomes pending and the first write creates it) or nothing is open.
  bool SelectIniGroup(const std::string& name);
  std::string ReadIniString(const std::string& key, const std::string& fallback = std::string()) const;
  int32_t ReadIniInteger(const std::string& key, int32_t fallback) const;
  void WriteIniString(const std::string& key, const std::string& text);
  void WriteIniInteger(const std::string& key, int32_t value);
  // Writes the file back when it changed, then releases everything.
  void CloseIniFile();

  bool IsOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qv
