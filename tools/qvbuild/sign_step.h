#pragma once
// Signing the finished installer with the setup author's own command (for
// example osslsigncode, or the platform's signing tool), and reporting whether
// an installer carries a signature.
//
// The command is a shell command line with placeholders: {in}, the installer
// to sign, and {out}, where the signed installer goes. Both are replaced by
// quoted paths, so they are written without quotes of their own. A command
// without {out} signs {in} in place.
#include <filesystem>
#include <string>

namespace qv::build {

// Empty when `command` can be used, else the reason.
std::string CheckSignCommand(const std::string& command);

// `command` with every {in} and {out} replaced by the quoted paths.
std::string ExpandSignCommand(const std::string& command, const std::filesystem::path& in,
                              const std::filesystem::path& out);

// Signs the built and verified installer at `installer` (the builder's
// temporary file for `finalPath`): runs the command on it, and when the
// command succeeds, puts the signed file in its place. Then checks it as the
// installer will read it: a certificate table at the end, the package found
// before it and sound (every checksum). False with a message when any of this
// fails; the step's own files are removed either way.
bool SignInstaller(const std::filesystem::path& installer, const std::filesystem::path& finalPath,
                   const std::string& command, std::string* error);

// One line for the verify command: whether `file` carries a signature.
// `warning` is set when it carries one that cannot be valid.
std::string DescribeSignature(const std::filesystem::path& file, bool* warning);

}  // namespace qv::build
