/*
 * Builds the text of the first uninstall.dat from the program items. It writes a group with the
 * builder's name and the file and folder counts, then one numbered key per file and one per
 * folder. The group and key names are taken from the shared key definitions.
 */
#include "uninstall_data.h"

#include "setup/uninstall_dat_keys.h"

namespace qv::build {

std::string InitialUninstallData(const std::vector<SourceItem>& programItems) {
  std::vector<std::string> files, folders;
  for (const SourceItem& item : programItems) (item.folder ? folders : files).push_back(item.name);
  // Listed as a file itself, so the file count includes it.
  files.push_back(kUninstallDataName);

  using Key = UninstallDatKey;
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  auto value = [&line](const std::string& key, const std::string& v) { line(key + " = " + v); };
  line("[" + std::string(GroupOf(Key::kBuilder)) + "]");
  value(KeyOf(Key::kBuilder), "qvbuild");
  value(KeyOf(Key::kFileCount), std::to_string(files.size()));
  value(KeyOf(Key::kFolderCount), std::to_string(folders.size()));
  line("[" + std::string(GroupOf(Key::kFile)) + "]");
  // Numbering starts at 1: with two files, the keys are numbered 1 and 2, and the count line says
  // 2.
  for (size_t i = 0; i < files.size(); ++i) value(NumberedKey(Key::kFile, i + 1), files[i]);
  line("[" + std::string(GroupOf(Key::kFolder)) + "]");
  for (size_t i = 0; i < folders.size(); ++i) value(NumberedKey(Key::kFolder, i + 1), folders[i]);
  return text;
}

}  // namespace qv::build
