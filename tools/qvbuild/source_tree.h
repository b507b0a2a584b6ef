#pragma once
// The files and folders that go into a package, found by walking a folder of
// the host. Everything that would make a bad package is refused here, before
// anything is written: names that Windows-1252 cannot hold or that Windows
// cannot use, files of 2 GiB or more, links that lead out of the folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_files.h"

namespace qv::build {

struct SourceItem {
  std::string name;  // entry name: Windows-1252, "\" between folders, folders end with "\"
  bool folder = false;
  std::filesystem::path hostPath;
  uint64_t size = 0;
  FileTimes times;
  // Not null: the bytes that go into the package instead of the file's
  // (`size` is theirs).
  std::shared_ptr<const std::vector<uint8_t>> contents;
};

// Walks `root`: every sub-folder (parents first), then every file, each group
// in name order. With `flat`, a sub-folder is refused. False with a message
// naming the culprit when something cannot go into a package.
bool ScanFolder(const std::filesystem::path& root, bool flat, std::vector<SourceItem>* items, std::string* error);

// Checks one part of a name (between separators) as Windows-1252 text: no
// control characters, none of < > : " / \ | ? *, no trailing dot or blank, no
// device name (CON, NUL, COM1, ...). Empty when fine, else the reason.
std::string CheckNamePart(const std::string& part);

// The host path for messages (UTF-8).
std::string Shown(const std::filesystem::path& path);

}  // namespace qv::build
