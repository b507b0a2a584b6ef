#pragma once
// Keeping the builder's outputs away from its inputs. An output that is an
// input file would overwrite it; one inside an input folder would be packed
// by the next build. Paths are compared as the file system sees them: real
// paths (links and ".." resolved), without regard to case on Windows, and a
// second name of the same file (a hard link) counts as the file.
#include <filesystem>
#include <string>
#include <vector>

namespace qv::build {

struct GuardedInput {
  std::string what;  // "the installer program", "the setup folder", ...
  std::filesystem::path path;
  bool folder = false;
};

// "" when no output is one of the inputs or lies inside an input folder;
// otherwise a message that names the output, the input and the fix.
std::string OutputHarmsInput(const std::vector<std::filesystem::path>& outputs,
                             const std::vector<GuardedInput>& inputs);

// "" when the folder that will hold `output` exists and is a folder, and
// `output` itself is no folder.
std::string CheckOutputFolder(const std::filesystem::path& output);

}  // namespace qv::build
