#pragma once
// The three files of a winget manifest (version, default locale, installer)
// for an installer that the builder made: what Windows' package manager needs
// to install it unattended, to read its exit codes and to find the
// installation in the list of installed programs afterwards. Manifest schema
// 1.10.0. Portable text making; `qvbuild manifest` (manifest_command.cpp)
// reads the inputs.
#include <string>
#include <utility>
#include <vector>

#include "setup/setup_config.h"

namespace qv::build {

struct WingetManifestInput {
  SetupConfig config;        // the setup.ini the installer was built from
  std::string installerUrl;  // where the package manager downloads it (http or https)
  std::string sha256;        // the installer file's hash, 64 hexadecimal digits
  unsigned bits = 32;        // the installer program's: 32 (x86) or 64 (x64)
  std::string identifier;    // "Publisher.Name"; empty: made from the publisher and Info.Titel
  std::string license = "Proprietary";
  std::string locale = "en-US";
};

struct WingetManifest {
  std::string problem;  // why no manifest can be made; empty when it was
  std::string identifier;
  // File name and UTF-8 text of each file, in the order version, locale, installer.
  std::vector<std::pair<std::string, std::string>> files;
};

// An exit code of Install.exe and the package manager's response to it.
struct WingetReturnCode {
  int code;
  const char* response;
};
// Every exit code of Install.exe but 0, with the response that fits it.
const std::vector<WingetReturnCode>& InstallerReturnCodes();

// The publisher shown in the list of installed programs: Info.Publisher, else
// Info.Author.
std::string PublisherOf(const SetupConfig& config);
// An identifier made of the publisher and the title: their letters, digits
// and "-" only, each part at most 32 characters.
std::string DefaultIdentifier(const SetupConfig& config);

WingetManifest MakeWingetManifest(const WingetManifestInput& input);

}  // namespace qv::build
