// Task lines are outside input: any byte string must run without a fault
// (user_task_line_fuzz.cpp holds the reading rules of the line itself). The
// effects go to a scripted system; preference-file tasks (kind 8) are left
// out because they write real files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "actions/user_tasks.h"
#include "platform/folders.h"
#include "setup/user_task_line.h"

namespace {

using namespace qv;

// Gives fixed answers to every folder query, so that expansion depends only on the fuzzed line.
// Only shell codes 0 and 7 give a folder; all other codes give an empty one. Every registry string
// read gives "C:\\Program Files", and the open command is a quoted program path followed by "%1".
class Folders final : public SystemFolders {
 public:
  std::string CurrentFolder() const override { return "C:\\Work"; }
  std::string SystemFolder() const override { return "C:\\WINDOWS\\system32"; }
  std::string WindowsFolder() const override { return "C:\\WINDOWS"; }
  std::string TempFolder() const override { return "C:\\Temp\\"; }
  std::string ShellFolder(int32_t code) const override { return code == 0 || code == 7 ? "C:\\Shell" : ""; }
  std::string RegistryString(RegistryRoot, const std::string&, const std::string&) const override {
    return "C:\\Program Files";
  }
  std::string OpenCommand(RegistryRoot, const std::string&) const override { return "\"C:\\PB\\PureBasic.exe\" \"%1\""; }
  bool VersionTest() const override { return true; }
};

// A scripted system: each call that would change the machine only counts itself in effects. Folder
// lookups and macro expansion still run the real qv functions over folders_, so fuzzed paths reach
// that code.
class System final : public UserTaskSystem {
 public:
  size_t effects = 0;
  std::string SpecialFolder(int32_t code) override { return qv::SpecialFolder(code, folders_); }
  std::string ExpandFolderMacros(const std::string& path, bool relative) override {
    return qv::ExpandFolderMacros(path, relative, folders_);
  }
  bool CreateFolderPath(const std::string&) override { return true; }
  // Answers true for non-empty paths of even length, so that both branches of any existence test
  // are reached. For example "ab" exists and "abc" does not.
  bool FileExists(const std::string& path) override { return !path.empty() && path.size() % 2 == 0; }
  bool CreateShellLink(const ShellLinkRequest& link) override {
    ++effects;
    // Every link request must carry an icon file. The trap makes an empty one show up as a fuzzer
    // crash.
    if (link.iconFile.empty()) __builtin_trap();  // "|" or a file, never empty
    return true;
  }
  bool ReplaceFileCheck(const std::string&, const std::string&) override { return ++effects, true; }
  RegistryWriteResult WriteRegistryString(uint32_t, const std::string&, const std::string&,
                                          const std::string&) override {
    return ++effects, kRegistryWritten;
  }
  void StartProgramAndWait(const std::string&, const std::string&, const std::string&) override { ++effects; }
  // Always gives the same answer, whatever the message, so any branch that depends on the reply
  // takes one fixed path.
  int ShowMessage(const std::string&, const std::string&, uint32_t) override { return 6; }
  void AssociateExtension(const std::string&, const std::string&, const std::string&, const std::string&) override {
    ++effects;
  }

 private:
  Folders folders_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);

  // The kind is read before running for two reasons: kind 8 can be turned away before it touches
  // real files, and the record check below compares against it.
  const int kind = UserTaskKind(line);
  if (kind == 8) return 0;
  UserTaskSettings settings;
  settings.setupFolder = "C:\\Setup\\";
  settings.installFolder = "C:\\I\\";
  settings.startMenuFolder = "C:\\S\\";
  settings.associateMessage = "$Extension";
  System system;
  std::vector<std::string> records;
  RunUserTaskLine(line, settings, system, records);
  // At most one record, and it names its kind.
  if (records.size() > 1) __builtin_trap();
  // A record must start with the kind's decimal text followed by "|". For kind 3, the first two
  // characters must be "3|".
  if (!records.empty() && records[0].compare(0, std::to_string(kind).size() + 1, std::to_string(kind) + "|") != 0) {
    __builtin_trap();
  }
  // Only kinds 0 to 10, except 7, may act (8 has already returned). Any other kind must leave no
  // effects and no records.
  const bool acts = kind >= 0 && kind <= 10 && kind != 7;
  if (!acts && (system.effects != 0 || !records.empty())) __builtin_trap();
  return 0;
}
