#pragma once
// The builder's commands. Each returns the process exit code: 0 success, 1 a
// refusal or a damaged package (with a message on the error stream), 2 a
// command line that cannot be understood.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "package/block_packer.h"

namespace qv::build {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// How much a command tells: errors only, what it did, or also how.
enum class Verbosity { kQuiet, kNormal, kVerbose };

struct PackSettings {
  int level = 0;         // 1..9; 0: the method's default
  unsigned threads = 2;  // packing threads
  bool progress = false;
  Verbosity verbosity = Verbosity::kNormal;
  PackMethod method = PackMethod::kLzma;
  bool solid = true;  // LZMA only: files share streams
  // Bytes of files in one group at most. A group is decoded as a stream with
  // no more memory than its dictionary (64 MiB at most), whatever its size,
  // and every restart of the stream loses the history that the files before
  // it would give: one group holds the files of a filter of most programs.
  uint64_t solidLimit = uint64_t(512) << 20;
};

// The level that `pack` asks for, or the method's default.
int EffectiveLevel(const PackSettings& pack);

struct BuildRequest {
  std::filesystem::path setupDir, programDir, stub, out;
  // The uninstaller put into the program package: empty means Uninstall.exe
  // beside the installer program; none at all with noUninstaller.
  std::filesystem::path uninstaller;
  bool noUninstaller = false;
  PackSettings pack;
  // Run on the finished installer to sign it ({in}, {out}); empty: unsigned.
  std::string signCommand;
  // Values for the packed copy of setup.ini ("Group.Key=Value"), and whether
  // the setup folder's warnings refuse the build as its errors do.
  std::vector<std::string> setValues;
  bool strict = false;
  // For tests only: entries whose names are not checked.
  std::vector<std::pair<std::string, std::filesystem::path>> testEntries;
};

int RunBuild(const BuildRequest& request);
// A stand-alone package (data start 0) of one folder.
int RunPack(const std::filesystem::path& folder, const std::filesystem::path& out, const PackSettings& pack);
// `human`: sizes and times for people rather than for scripts.
int RunList(const std::filesystem::path& file, bool human);
// `programFiles`: the program package's entries (setup.pck inside the
// installer, or the .pkj beside it) instead of the file's own.
int RunExtract(const std::filesystem::path& file, const std::filesystem::path& folder, bool programFiles,
               Verbosity verbosity);
int RunVerify(const std::filesystem::path& file, Verbosity verbosity);
// Makes the generated tables of the setup authors' reference anew (or, with
// `check`, fails when they differ from the code's tables).
int RunReference(const std::filesystem::path& document, bool check);

// `manifest --winget`: the three files of a winget manifest for `installer`.
struct ManifestRequest {
  std::filesystem::path installer, setupDir, out;
  std::string url, identifier, license;
  Verbosity verbosity = Verbosity::kNormal;
};
int RunManifest(const ManifestRequest& request);

// Verifies every checksum, offset and name of the package file (and of the
// program package inside it or beside it). Problems go to `problems`.
bool VerifyPackageFile(const std::filesystem::path& file, bool quiet, std::vector<std::string>* problems);

}  // namespace qv::build
