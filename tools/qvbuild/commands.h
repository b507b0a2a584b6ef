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

struct PackSettings {
  int level = 0;         // 1..9; 0: the method's default
  unsigned threads = 2;  // packing threads
  bool progress = false;
  PackMethod method = PackMethod::kLzma;
  bool solid = true;                         // LZMA only: files share streams
  uint64_t solidLimit = uint64_t(64) << 20;  // bytes of files in one group at most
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
  // For tests only: damage to write on purpose, and entries with unchecked names.
  std::vector<std::string> damage;
  std::vector<std::pair<std::string, std::filesystem::path>> testEntries;
};

int RunBuild(const BuildRequest& request);
// A stand-alone package (data start 0) of one folder.
int RunPack(const std::filesystem::path& folder, const std::filesystem::path& out, const PackSettings& pack);
int RunList(const std::filesystem::path& file);
int RunExtract(const std::filesystem::path& file, const std::filesystem::path& folder);
int RunVerify(const std::filesystem::path& file);
// Makes the generated tables of the setup authors' reference anew (or, with
// `check`, fails when they differ from the code's tables).
int RunReference(const std::filesystem::path& document, bool check);

// Verifies every checksum, offset and name of the package file (and of the
// program package inside it or beside it). Problems go to `problems`.
bool VerifyPackageFile(const std::filesystem::path& file, bool quiet, std::vector<std::string>* problems);

}  // namespace qv::build
