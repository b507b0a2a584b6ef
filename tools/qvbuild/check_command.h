#pragma once
// The checks of a setup folder on the host: `qvbuild check`, and the same
// checks at the start of `build`.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "setup_settings.h"
#include "source_tree.h"

namespace qv::build {

// Reads the whole file into a document; false with a message naming the file.
bool ReadIniDocument(const std::filesystem::path& path, std::unique_ptr<IniFileLines>* document, std::string* error);

// Runs the checks on a setup folder already scanned and read (`program`:
// the program folder's items, or null when it was not given) and prints
// every problem to the error stream. False when they refuse a build.
bool CheckSetupBeforePacking(const std::filesystem::path& setupDir, const IniFileLines& setupIni,
                             const std::vector<SourceItem>& setupItems, const std::vector<SourceItem>* programItems,
                             bool strict);

// The start of `build`: reads setup.ini once, sets the --set values in its
// packed copy, runs the checks on that copy and makes the setup.ini item of
// `setupItems` carry the checked bytes. False with the reason when the build
// must stop (the problems themselves are printed already).
bool PrepareSetupIni(const std::filesystem::path& setupDir, const std::vector<std::string>& setValues, bool strict,
                     std::vector<SourceItem>* setupItems, const std::vector<SourceItem>& programItems,
                     std::unique_ptr<IniFileLines>* setupIni, std::string* error);

// `qvbuild check --setup DIR [--program DIR] [--strict]`: exit code 0 when
// nothing refuses a build, 1 otherwise.
int RunCheck(const std::filesystem::path& setupDir, const std::filesystem::path& programDir, bool strict);

}  // namespace qv::build
