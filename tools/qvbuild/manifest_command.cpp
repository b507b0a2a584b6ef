// qvbuild manifest --winget: the package manager's manifest of a built
// installer, from the setup folder it was built from and the installer file.
#include <cstdio>
#include <fstream>
#include <vector>

#include "commands.h"
#include "installer_program.h"
#include "qvbuild/sha256.h"
#include "qvbuild/winget_manifest.h"
#include "setup/setup_config.h"

namespace qv::build {

namespace fs = std::filesystem;

int RunManifest(const ManifestRequest& request) {
  const fs::path setupIni = request.setupDir / "setup.ini";
  std::error_code error;
  // The setup folder's setup.ini is checked first, so a missing setup.ini is reported before the
  // installer is read at all.
  if (!fs::is_regular_file(setupIni, error)) {
    std::fprintf(stderr, "qvbuild manifest: %s: missing\n", setupIni.u8string().c_str());
    return kExitFailed;
  }
  // Only the installer's first 1 MiB goes to CheckInstallerProgram. The SHA-256 further down is
  // taken over the whole file by Sha256OfFile.
  std::ifstream in(request.installer, std::ios::binary);
  std::vector<uint8_t> head(1 << 20);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A full read leaves the stream good and keeps all 1 MiB; a shorter file fails the stream, so
  // gcount gives its length. For example, a 300 KiB installer leaves head at 307200 bytes, and a 5
  // MiB one keeps 1048576.
  head.resize(static_cast<size_t>(in ? head.size() : static_cast<size_t>(in.gcount())));
  const InstallerProgramCheck program = CheckInstallerProgram(head.data(), head.size());
  if (!program.ok) {
    std::fprintf(stderr, "qvbuild manifest: %s: not an installer: %s\n", request.installer.u8string().c_str(),
                 program.problem.c_str());
    return kExitFailed;
  }
  WingetManifestInput input;
  input.config = ReadSetupConfig(setupIni.u8string());
  input.installerUrl = request.url;
  input.bits = program.bits;
  input.identifier = request.identifier;
  // An empty license option leaves input.license at the value WingetManifestInput starts with.
  if (!request.license.empty()) input.license = request.license;
  if (!Sha256OfFile(request.installer, &input.sha256)) {
    std::fprintf(stderr, "qvbuild manifest: %s: cannot be read\n", request.installer.u8string().c_str());
    return kExitFailed;
  }
  const WingetManifest manifest = MakeWingetManifest(input);
  if (!manifest.problem.empty()) {
    std::fprintf(stderr, "qvbuild manifest: %s\n", manifest.problem.c_str());
    return kExitFailed;
  }
  // The output folder is checked only after the manifest is made, so problems in the inputs are
  // reported first.
  if (!fs::is_directory(request.out, error)) {
    std::fprintf(stderr, "qvbuild manifest: %s: not a folder\n", request.out.u8string().c_str());
    return kExitFailed;
  }
  for (const auto& [name, text] : manifest.files) {
    // Each manifest file goes into the output folder under its own name, and an existing file of
    // that name is truncated and overwritten.
    const fs::path path = request.out / fs::u8path(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream is closed before it is tested, so a failure while flushing the last bytes also
    // counts as "cannot be written".
    file.close();
    if (!file) {
      std::fprintf(stderr, "qvbuild manifest: %s: cannot be written\n", path.u8string().c_str());
      return kExitFailed;
    }
    if (request.verbosity != Verbosity::kQuiet) std::printf("%s\n", path.u8string().c_str());
  }
  return kExitOk;
}

}  // namespace qv::build
