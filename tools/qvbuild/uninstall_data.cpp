#include "uninstall_data.h"

namespace qv::build {

std::string InitialUninstallData(const std::vector<SourceItem>& programItems) {
  std::vector<std::string> files, folders;
  for (const SourceItem& item : programItems) (item.folder ? folders : files).push_back(item.name);
  files.push_back(kUninstallDataName);

  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  line("[Settings]");
  line("Builder = qvbuild");
  line("Files = " + std::to_string(files.size()));
  line("Folders = " + std::to_string(folders.size()));
  line("[Files]");
  for (size_t i = 0; i < files.size(); ++i) line("File" + std::to_string(i + 1) + " = " + files[i]);
  line("[Folders]");
  for (size_t i = 0; i < folders.size(); ++i) line("Folder" + std::to_string(i + 1) + " = " + folders[i]);
  return text;
}

}  // namespace qv::build
