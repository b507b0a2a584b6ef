/*
 * Keeps the builder's outputs away from its inputs and checks that an output's folder exists. Each
 * path is first made real by RealPath. SameOrBelow then compares the ComparablePath texts element
 * by element, and SameFile catches a second name of the same file. OutputHarmsInput tries every
 * output against every input and returns the first clash it finds. CheckOutputFolder is a separate
 * check on one output path.
 */
#include "output_guard.h"

#include "host_files.h"
#include "source_tree.h"

namespace qv::build {
namespace fs = std::filesystem;
namespace {

// The path with links and ".." resolved as far as it exists.
fs::path RealPath(const fs::path& path) {
  std::error_code ec;
  // weakly_canonical resolves links and ".." for the part of the path that exists. On an error the
  // absolute path is only normalised lexically.
  fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) real = fs::absolute(path, ec).lexically_normal();
  return real;
}

// True when `inner` is `outer` or lies below it, element by element.
bool SameOrBelow(const fs::path& inner, const fs::path& outer) {
  const fs::path::string_type innerText = ComparablePath(inner);
  fs::path::string_type outerText = ComparablePath(outer);
  while (outerText.size() > 1 && outerText.back() == fs::path::preferred_separator) outerText.pop_back();
  if (innerText.compare(0, outerText.size(), outerText) != 0) return false;
  // The next character must be a separator. With outer "/pkg", inner "/pkg2/x" matches the prefix
  // but has '2' next, so it is not below, while "/pkg/x" is. A kept root separator makes every
  // path under that root count as below it.
  return innerText.size() == outerText.size() || innerText[outerText.size()] == fs::path::preferred_separator ||
         outerText.back() == fs::path::preferred_separator;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Any error from equivalent, such as a path that does not exist, counts as not the same file.
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string OutputHarmsInput(const std::vector<fs::path>& outputs, const std::vector<GuardedInput>& inputs) {
  for (const fs::path& output : outputs) {
    const fs::path realOutput = RealPath(output);
    for (const GuardedInput& input : inputs) {
      // Inputs that were not given have empty paths and are skipped.
      if (input.path.empty()) continue;
      const fs::path realInput = RealPath(input.path);
      if (input.folder && SameOrBelow(realOutput, realInput)) {
        return Shown(output) + ": lies inside " + input.what + " (" + Shown(input.path) +
               "), where the next build would pack it; write the output outside the input folders";
      }
      // SameFile gets the paths as given, because equivalent resolves them itself, and it finds
      // hard links that the text comparison cannot.
      if (!input.folder && (SameOrBelow(realOutput, realInput) || SameFile(output, input.path))) {
        return Shown(output) + ": is " + input.what + " (" + Shown(input.path) +
               "), which the build would overwrite; give another output name";
      }
    }
  }
  return "";
}

std::string CheckOutputFolder(const fs::path& output) {
  // A bare file name such as "pkg.bin" has no parent path, so the current folder "." is checked
  // instead.
  const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (!fs::exists(status)) {
    // The system's own message is used when status reported one; otherwise a fixed text is used.
    return Shown(folder) + ": the output folder does not exist (" +
           (ec ? ec.message() : std::string("No such file or directory")) + "); create it first";
  }
  if (!fs::is_directory(status)) return Shown(folder) + ": the output's folder is not a folder";
  if (fs::is_directory(output, ec)) return Shown(output) + ": is a folder; give the name of the file to write";
  return "";
}

}  // namespace qv::build
