/*
 * Runs the setup author's signing command on a built installer, then checks the result the way the
 * installer will read it. SignInstaller first validates the command with CheckSignCommand. It
 * moves the installer to a step file named beside the final output, expands {in} and {out} with
 * ExpandSignCommand, runs the line through RunShellCommand, and moves the signed result back onto
 * the installer's path. StepFiles removes both step files when it is made and again when
 * SignInstaller returns. TableOf reads the certificate table, both for the final check here and
 * for DescribeSignature's one-line report.
 */
#include "sign_step.h"

#include <cstdio>
#include <vector>

#include "commands.h"
#include "package/signed_file.h"
#include "package_files.h"
#include "shell_command.h"
#include "source_tree.h"

namespace qv::build {
namespace fs = std::filesystem;
namespace {

constexpr char kIn[] = "{in}";
constexpr char kOut[] = "{out}";

bool Holds(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The files of one signing step, removed when the step ends, however it ends.
class StepFiles {
 public:
  // Removing at construction too means a signed file left by an earlier run cannot pass the size
  // check below when the command writes nothing this time.
  explicit StepFiles(std::vector<fs::path> paths) : paths_(std::move(paths)) { RemoveAll(); }
  ~StepFiles() { RemoveAll(); }
  StepFiles(const StepFiles&) = delete;
  StepFiles& operator=(const StepFiles&) = delete;

 private:
  void RemoveAll() {
    std::error_code ec;
    // Errors are ignored, because a step file that was never made is the usual case.
    for (const fs::path& path : paths_) fs::remove(path, ec);
  }
  std::vector<fs::path> paths_;
};

// A name beside the output that signing tools take for a program: they may
// judge a file by its extension.
fs::path StepPath(const fs::path& finalPath, const char* role) {
  // Example: for the final path out/setup.exe and the role ".qvbuild-unsigned", the result is
  // out/setup.qvbuild-unsigned.exe, in the output's own folder.
  fs::path name = finalPath.stem();
  name += role;
  name += ".exe";
  return finalPath.parent_path() / name;
}

CertificateTable TableOf(const fs::path& file, bool* readable) {
  StreamPackageSource source;
  *readable = source.Open(file);
  // An unreadable file yields a default table; callers use `readable` to tell that case apart in
  // their messages.
  return *readable ? ReadCertificateTable(source) : CertificateTable();
}

}  // namespace

std::string CheckSignCommand(const std::string& command) {
  // A command of only blanks and tabs counts as empty. {out} is optional, because without it the
  // tool signs {in} in place.
  if (command.find_first_not_of(" \t") == std::string::npos) return "--sign-command is empty";
  if (!Holds(command, kIn)) return "--sign-command must name the installer to sign as {in}";
  return std::string();
}

std::string ExpandSignCommand(const std::string& command, const fs::path& in, const fs::path& out) {
  // Replaced in one pass each, from placeholders that quoted paths cannot
  // hold again ("{in}" inside a path stays as it is: it is quoted).
  std::string expanded;
  // The index walks `command` only, so text that came from a substituted path is never scanned
  // again. Example: "sign {in} {out}" with paths a and b gives "sign 'a' 'b'" on POSIX.
  for (size_t i = 0; i < command.size();) {
    if (command.compare(i, sizeof kIn - 1, kIn) == 0) {
      expanded += QuoteForShell(in);
      i += sizeof kIn - 1;
    } else if (command.compare(i, sizeof kOut - 1, kOut) == 0) {
      expanded += QuoteForShell(out);
      i += sizeof kOut - 1;
    } else {
      expanded += command[i++];
    }
  }
  return expanded;
}

bool SignInstaller(const fs::path& installer, const fs::path& finalPath, const std::string& command,
                   std::string* error) {
  const std::string problem = CheckSignCommand(command);
  if (!problem.empty()) {
    *error = problem;
    return false;
  }
  const fs::path in = StepPath(finalPath, ".qvbuild-unsigned");
  const fs::path out = StepPath(finalPath, ".qvbuild-signed");
  // Made before the rename, so that both step files are removed on every return below, the failing
  // ones included.
  StepFiles files({in, out});
  std::error_code ec;
  fs::rename(installer, in, ec);
  if (ec) {
    *error = Shown(in) + ": cannot be made for signing (" + ec.message() + ")";
    return false;
  }

  // Without {out}, the tool is taken to rewrite {in} itself, and the result is read from there.
  const bool inPlace = !Holds(command, kOut);
  std::printf("signing %s\n", Shown(finalPath).c_str());
  std::string why;
  const int code = RunShellCommand(ExpandSignCommand(command, in, out), &why);
  // A negative code is RunShellCommand's own failure, with its reason in `why`; a positive code is
  // the tool's exit code.
  if (code != 0) {
    *error = code < 0 ? "the signing command could not run: " + why
                      : "the signing command failed (exit code " + std::to_string(code) + ")";
    return false;
  }
  const fs::path result = inPlace ? in : out;
  // `ec` is tested last because either call may set it. A zero-byte result counts as no signed
  // installer.
  if (!fs::is_regular_file(result, ec) || fs::file_size(result, ec) == 0 || ec) {
    *error = "the signing command wrote no signed installer at " + Shown(result);
    return false;
  }
  fs::rename(result, installer, ec);
  if (ec) {
    *error = Shown(installer) + ": the signed installer cannot be put in place (" + ec.message() + ")";
    return false;
  }

  bool readable = false;
  const CertificateTable table = TableOf(installer, &readable);
  // Only kAtEnd is accepted: the table must come last, with the package found before it.
  if (table.state != CertificateTableState::kAtEnd) {
    *error = "the signed installer does not end with a certificate table (" +
             std::string(readable ? DescribeCertificateTableState(table.state) : "it cannot be read") +
             "); did the command sign it?";
    return false;
  }
  std::vector<std::string> problems;
  // Only the first reported problem goes into the message.
  if (!VerifyPackageFile(installer, true, &problems)) {
    *error = "the signed installer does not verify: " + problems.front();
    return false;
  }
  std::printf("signed: a certificate table of %u bytes follows the package\n", table.size);
  return true;
}

std::string DescribeSignature(const fs::path& file, bool* warning) {
  bool readable = false;
  const CertificateTable table = TableOf(file, &readable);
  *warning = false;
  // Only the two broken states set `warning`; an unsigned file or a non-program is reported
  // without one.
  switch (table.state) {
    case CertificateTableState::kAtEnd:
      return "signature: present (a certificate table of " + std::to_string(table.size) + " bytes at offset " +
             std::to_string(table.offset) + ")";
    case CertificateTableState::kAbsent: return "signature: none";
    case CertificateTableState::kNotAProgram:
      return readable ? "signature: none (not a Windows program)" : "signature: unknown (the file cannot be read)";
    case CertificateTableState::kNotAtEnd:
      *warning = true;
      return "signature: broken (the certificate table does not end the file: bytes were added after signing)";
    case CertificateTableState::kInvalid:
      *warning = true;
      return "signature: broken (the certificate table entry points outside the file or into its headers)";
  }
  // Reached only for a state value outside the cases above.
  return "signature: unknown";
}

}  // namespace qv::build
