/*
 * Checks a setup folder before anything is packed, for the `check` command and for the start of
 * `build`. The checks run on a SetupFolderView. The functions here fill that view with setup.ini's
 * parsed lines, the names of the setup and program files, and two callbacks that read another
 * setup file or the first bytes of a file. CheckSetupBeforePacking prints each problem, with its
 * path made relative to the setup folder. PrepareSetupIni applies the --set values to a copy of
 * setup.ini, checks that copy and then points the setup.ini item at the new bytes.
 */
#include "check_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "commands.h"
#include "ordered_packer.h"
#include "setup_check.h"
#include "setup_overrides.h"

namespace qv::build {
namespace fs = std::filesystem;

// Enough of a file to tell an icon or a program by its first bytes.
constexpr uint64_t kFileHeadBytes = 4096;

bool ReadIniDocument(const std::filesystem::path& path, std::unique_ptr<IniFileLines>* document, std::string* error) {
  std::error_code ec;
  // The size comes first so that a missing or unreadable file gives the error code's own message;
  // ReadWholeFile then reads that many bytes.
  const uintmax_t size = std::filesystem::file_size(path, ec);
  std::vector<uint8_t> bytes;
  if (ec) {
    *error = Shown(path) + ": cannot be read (" + ec.message() + ")";
    return false;
  }
  if (!ReadWholeFile(path, size, &bytes, error)) return false;
  *document = std::make_unique<IniFileLines>(std::move(bytes));
  return true;
}

bool CheckSetupBeforePacking(const fs::path& setupDir, const IniFileLines& setupIni,
                             const std::vector<SourceItem>& setupItems, const std::vector<SourceItem>* programItems,
                             bool strict) {
  // The view's two callbacks capture `setupItems` and `programItems` by reference, so they are
  // only valid during this call; CheckSetupFolder runs before the function returns.
  SetupFolderView view;
  view.setupIni = &setupIni;
  for (const SourceItem& item : setupItems) {
    if (!item.folder) view.setupFiles.push_back(item.name);
  }
  // Looks through every setup item whose name matches without regard to case. A read that fails is
  // reported and the search goes on, so null means no readable file of that name.
  view.readSetupFile = [&](const std::string& name) -> std::unique_ptr<IniFileLines> {
    for (const SourceItem& item : setupItems) {
      if (item.folder || !IniNamesEqual(item.name.c_str(), name.c_str())) continue;
      std::unique_ptr<IniFileLines> document;
      std::string error;
      if (ReadIniDocument(item.hostPath, &document, &error)) return document;
      std::fprintf(stderr, "qvbuild: %s\n", error.c_str());
    }
    return nullptr;
  };
  // haveProgram stays false when no program folder was given, which lets the checks tell "not
  // given" apart from "given but empty".
  if (programItems != nullptr) {
    view.haveProgram = true;
    for (const SourceItem& item : *programItems) view.programEntries.push_back(item.name);
  }
  view.readFileHead = [&](const std::string& name, bool inProgram, std::vector<uint8_t>* head, uint64_t* size) {
    // A file asked for in the program folder when none was given is not found (false), just as an
    // unknown name is.
    const std::vector<SourceItem>* items = inProgram ? programItems : &setupItems;
    if (items == nullptr) return false;
    std::string wanted = name;
    // Item names are compared with backslashes, so "icons/app.ico" matches the item
    // "icons\app.ico".
    std::replace(wanted.begin(), wanted.end(), '/', '\\');
    for (const SourceItem& item : *items) {
      if (item.folder || !IniNamesEqual(item.name.c_str(), wanted.c_str())) continue;
      *size = item.size;
      // The head is min(size, 4096) zero bytes long. For a 100-byte file it is 100 bytes, and for
      // a 1 MiB file it is 4096.
      head->assign(static_cast<size_t>(std::min<uint64_t>(item.size, kFileHeadBytes)), 0);
      if (item.contents != nullptr) {
        // Bytes held in memory (such as a setup.ini rewritten by --set) win over the host file. If
        // they are shorter than the recorded size, the rest of the head stays zero.
        std::copy_n(item.contents->begin(), std::min(head->size(), item.contents->size()), head->begin());
        return true;
      }
      std::ifstream in(item.hostPath, std::ios::binary);
      in.read(reinterpret_cast<char*>(head->data()), static_cast<std::streamsize>(head->size()));
      // A short or failed read trims the head to what was actually read, down to empty. The file
      // still counts as found.
      head->resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
      return true;
    }
    return false;
  };
  const std::vector<CheckProblem> problems = CheckSetupFolder(view);
  for (const CheckProblem& problem : problems) {
    CheckProblem shown = problem;
    // Checks name files relative to the setup folder; the printed message shows the full host path
    // instead.
    shown.file = Shown(setupDir / fs::u8path(problem.file));
    std::fprintf(stderr, "%s\n", FormatCheckProblem(shown, strict).c_str());
  }
  // Whether warnings count decides the answer: with `strict`, a warning alone refuses the build.
  return !ProblemsRefuse(problems, strict);
}

bool PrepareSetupIni(const fs::path& setupDir, const std::vector<std::string>& setValues, bool strict,
                     std::vector<SourceItem>* setupItems, const std::vector<SourceItem>& programItems,
                     std::unique_ptr<IniFileLines>* setupIni, std::string* error) {
  const fs::path path = setupDir / "setup.ini";
  std::unique_ptr<IniFileLines> read;
  if (!ReadIniDocument(path, &read, error)) return false;
  std::vector<SetupOverride> overrides;
  for (const std::string& text : setValues) {
    // Each --set value is parsed into a new element in place. The first bad value stops the build
    // with the parser's message.
    if (!ParseSetupOverride(text, &overrides.emplace_back(), error)) return false;
  }
  // Shared so that the setup.ini items below can carry this same buffer as their contents without
  // a copy per item.
  auto packed = std::make_shared<std::vector<uint8_t>>();
  if (!ApplySetupOverrides(*read, overrides, packed.get(), error)) return false;
  *setupIni = std::make_unique<IniFileLines>(std::vector<uint8_t>(*packed));
  if (!CheckSetupBeforePacking(setupDir, **setupIni, *setupItems, &programItems, strict)) {
    *error = Shown(setupDir) + ": the setup folder has the errors listed above" +
             (strict ? " (--strict counts warnings as errors)" : "");
    return false;
  }
  // Only after the checks pass does every setup.ini item, matched without regard to case, take the
  // rewritten bytes and their new size. Without the size update, packing would use the length of
  // the file on disk.
  for (SourceItem& item : *setupItems) {
    if (item.folder || !IniNamesEqual(item.name.c_str(), "setup.ini")) continue;
    item.size = packed->size();
    item.contents = packed;
  }
  return true;
}

int RunCheck(const fs::path& setupDir, const fs::path& programDir, bool strict) {
  std::string error;
  const fs::path setupIniPath = setupDir / "setup.ini";
  std::error_code ec;
  // An error while looking counts as missing too, because the error code keeps the call from
  // throwing.
  if (!fs::is_regular_file(setupIniPath, ec)) {
    std::fprintf(stderr, "qvbuild: %s: missing; a setup folder needs its setup.ini\n", Shown(setupIniPath).c_str());
    return kExitFailed;
  }
  std::unique_ptr<IniFileLines> setupIni;
  std::vector<SourceItem> setupItems, programItems;
  // Stops at the first failure, so `error` holds one message. The program folder is scanned only
  // when it was given.
  if (!ReadIniDocument(setupIniPath, &setupIni, &error) || !ScanFolder(setupDir, true, &setupItems, &error) ||
      (!programDir.empty() && !ScanFolder(programDir, false, &programItems, &error))) {
    std::fprintf(stderr, "qvbuild: %s\n", error.c_str());
    return kExitFailed;
  }
  const bool fine =
      CheckSetupBeforePacking(setupDir, *setupIni, setupItems, programDir.empty() ? nullptr : &programItems, strict);
  if (fine) std::printf("%s: nothing refuses a build\n", Shown(setupDir).c_str());
  return fine ? kExitOk : kExitFailed;
}

}  // namespace qv::build
