// build and pack: making packages and installers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "check_command.h"
#include "commands.h"
#include "installer_program.h"
#include "jc_size_rule.h"
#include "ordered_packer.h"
#include "output_guard.h"
#include "package/block_format.h"
#include "package/extraction.h"
#include "package/extraction_rules.h"
#include "package/lzma_block_format.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/signed_file.h"
#include "pending_file.h"
#include "progress.h"
#include "sign_step.h"
#include "solid_groups.h"
#include "source_tree.h"
#include "uninstall_data.h"
#include "uninstaller_item.h"

namespace qv::build {
namespace fs = std::filesystem;
namespace {

int Refuse(const std::string& message) {
  std::fprintf(stderr, "qvbuild: %s\n", message.c_str());
  return kExitFailed;
}

constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;  // 100 ns steps since 1601
constexpr uint64_t kFileTimeStepsPerSecond = 10000000ull;

// SOURCE_DATE_EPOCH (seconds since 1970, as reproducible-build tools set it)
// as a FILETIME. False for anything but decimal digits, or a time a FILETIME
// cannot hold.
bool SourceDateEpoch(const std::string& text, uint64_t* time) {
  constexpr uint64_t kMaxSeconds = (UINT64_MAX - kFileTimeOf1970) / kFileTimeStepsPerSecond;
  if (text.empty() || text.size() > 20) return false;
  uint64_t seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (seconds > (kMaxSeconds - digit) / 10) return false;
    seconds = seconds * 10 + digit;
  }
  *time = kFileTimeOf1970 + seconds * kFileTimeStepsPerSecond;
  return true;
}

// SOURCE_DATE_EPOCH from the environment: false with a message when it is set
// to something else than a number of seconds; `*set` tells whether it is set.
bool SourceDateFromEnvironment(bool* set, uint64_t* time, std::string* error) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  *set = epoch != nullptr && *epoch != '\0';
  if (!*set || SourceDateEpoch(epoch, time)) return true;
  *error = "SOURCE_DATE_EPOCH=\"" + std::string(epoch) + "\" is not a number of seconds since 1970";
  return false;
}

// With SOURCE_DATE_EPOCH set, no time in the package is later than it: a
// copied or checked-out folder has the times of the copy, and two builds of
// the same contents must give the same bytes. Earlier times stay, as the
// reproducible-builds convention has it.
bool ClampToSourceDate(std::vector<SourceItem>* items, std::string* error) {
  bool set = false;
  uint64_t time = 0;
  if (!SourceDateFromEnvironment(&set, &time, error)) return false;
  if (!set) return true;
  for (SourceItem& item : *items) {
    item.times.creation = std::min(item.times.creation, time);
    item.times.lastWrite = std::min(item.times.lastWrite, time);
  }
  return true;
}

// The time of the entries that the builder makes itself (setup.pck, the first
// uninstall.dat, test entries): SOURCE_DATE_EPOCH when it is set, else the
// newest last-write time among the packed files. Never the clock, so that the
// same inputs always give the same bytes.
bool MadeEntryTime(const std::vector<SourceItem>& setupItems, const std::vector<SourceItem>& programItems,
                   uint64_t* time, std::string* error) {
  bool set = false;
  if (!SourceDateFromEnvironment(&set, time, error)) return false;
  if (set) return true;
  uint64_t newest = 0;
  for (const std::vector<SourceItem>* items : {&setupItems, &programItems}) {
    for (const SourceItem& item : *items) {
      if (!item.folder && item.times.lastWrite > newest) newest = item.times.lastWrite;
    }
  }
  *time = newest;
  return true;
}

uint64_t TotalSize(const std::vector<SourceItem>& items) {
  uint64_t total = 0;
  for (const SourceItem& item : items) total += item.size;
  return total;
}

// The packing units of `files`: solid groups, or each file on its own.
std::vector<SolidUnit> PackingUnits(const std::vector<const SourceItem*>& files, const PackSettings& pack) {
  if (pack.method == PackMethod::kLzma && pack.solid) return PlanSolidGroups(files, pack.solidLimit);
  std::vector<SolidUnit> units;
  for (size_t i = 0; i < files.size(); ++i) units.push_back({i});
  return units;
}

PackageEntry MemberEntry(const SourceItem& item, uint32_t size) {
  PackageEntry entry;
  entry.name = item.name;
  entry.unpackedSize = size;
  entry.creationTime = item.times.creation;
  entry.lastWriteTime = item.times.lastWrite;
  return entry;
}

// Writes the folders and files of `items` (folders first, as scanned) into
// `writer`, the files packed on the worker threads.
bool AddItems(PackageWriter& writer, const std::vector<SourceItem>& items, const PackSettings& pack,
              const std::string& what, std::string* error) {
  std::vector<const SourceItem*> files;
  for (const SourceItem& item : items) {
    if (item.folder) {
      if (!writer.AddFolder(item.name, item.times.creation, item.times.lastWrite)) {
        *error = writer.error();
        return false;
      }
    } else {
      files.push_back(&item);
    }
  }
  const std::vector<SolidUnit> units = PackingUnits(files, pack);
  std::vector<PackJob> jobs;
  for (const SolidUnit& unit : units) {
    PackJob job;
    for (size_t i : unit) {
      job.members.push_back(PackJob{files[i]->hostPath, files[i]->size, true, files[i]->contents, {}});
    }
    if (unit.size() == 1) {
      job = std::move(job.members.front());
    } else {
      for (const PackJob& member : job.members) job.size += member.size;
    }
    jobs.push_back(std::move(job));
  }
  Progress progress(pack.progress, what, files.size(), TotalSize(items));
  PackOptions options;
  options.level = EffectiveLevel(pack);
  options.method = pack.method;
  // One group or one large file is packed in slices on all the threads.
  options.slices = pack.threads;
  if (pack.verbosity == Verbosity::kVerbose) {
    std::fprintf(stderr, "qvbuild: %s: %zu files, %.1f MB in %zu blocks (%s, level %d%s, %u threads)\n", what.c_str(),
                 files.size(), TotalSize(items) / 1e6, jobs.size(), pack.method == PackMethod::kLzma ? "lzma" : "jc",
                 EffectiveLevel(pack), pack.method == PackMethod::kLzma && pack.solid ? ", solid" : "", pack.threads);
  }
  auto addFile = [&](const SourceItem& item, StoredContents& stored) {
    const std::string refusal = JcSizeRefusal(Shown(item.hostPath), pack.method, stored.packed, stored.unpackedSize);
    if (!refusal.empty()) {
      *error = refusal;
      return false;
    }
    if (!writer.AddFile(item.name, stored, item.times.creation, item.times.lastWrite)) {
      *error = Shown(item.hostPath) + ": " + writer.error();
      return false;
    }
    progress.FileDone();
    return true;
  };
  return PackInOrder(
      jobs, pack.threads, options,
      [&](size_t index, PackedJob& packed) {
        const SolidUnit& unit = units[index];
        if (unit.size() == 1) return addFile(*files[unit.front()], packed.stored);
        if (!packed.groupBlock) {
          for (size_t k = 0; k < unit.size(); ++k) {
            if (!addFile(*files[unit[k]], packed.members[k])) return false;
          }
          return true;
        }
        std::vector<PackageEntry> members;
        for (size_t i : unit) members.push_back(MemberEntry(*files[i], static_cast<uint32_t>(files[i]->size)));
        if (!writer.AddGroup(packed.stored.bytes, packed.stored.unpackedSize, std::move(members))) {
          *error = writer.error();
          return false;
        }
        for (size_t k = 0; k < unit.size(); ++k) progress.FileDone();
        return true;
      },
      error, [&](uint64_t bytes) { progress.BytesDone(bytes); },
      [&](size_t index) { progress.FilesBegun(units[index].size()); });
}

bool AddBytes(PackageWriter& writer, const std::string& name, const std::vector<uint8_t>& bytes,
              const PackSettings& pack, uint64_t time, std::string* error) {
  StoredContents stored;
  PackOptions options;
  options.level = EffectiveLevel(pack);
  options.method = pack.method;
  if (!PrepareContents(bytes.data(), bytes.size(), options, true, &stored) ||
      !writer.AddFile(name, stored, time, time)) {
    *error = name + ": " + writer.error();
    return false;
  }
  return true;
}

// Copies a finished stand-alone package into `writer` as the plain entry `name`.
bool AddPackageFile(PackageWriter& writer, const std::string& name, const fs::path& path, uint64_t time,
                    std::string* error) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in || size > kMaxPackageSize) {
    *error = Shown(path) + ": the program package cannot be read back, or it reached 2 GiB";
    return false;
  }
  PackageEntry entry;
  entry.name = name;
  entry.unpackedSize = entry.packedSize = static_cast<uint32_t>(size);
  entry.creationTime = entry.lastWriteTime = time;
  if (!writer.BeginEntry(entry)) {
    *error = writer.error();
    return false;
  }
  std::vector<uint8_t> chunk(1 << 20);
  for (uintmax_t left = size; left > 0;) {
    const size_t part = static_cast<size_t>(std::min<uintmax_t>(left, chunk.size()));
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(part));
    if (static_cast<size_t>(in.gcount()) != part || !writer.WriteStored(chunk.data(), part)) {
      *error = writer.error().empty() ? Shown(path) + ": cannot be read back" : writer.error();
      return false;
    }
    left -= part;
  }
  return writer.EndEntry();
}

bool FinishPackage(PackageWriter& writer, const PackSettings& pack, std::string* error) {
  PackOptions options;
  options.level = EffectiveLevel(pack);
  options.method = pack.method;
  if (!writer.Finish(true, options)) {
    *error = writer.error();
    return false;
  }
  return true;
}

bool HasName(const std::vector<SourceItem>& items, const char* name) {
  for (const SourceItem& item : items) {
    if (item.name == name || (item.folder && item.name == std::string(name) + "\\")) return true;
  }
  return false;
}

}  // namespace

int EffectiveLevel(const PackSettings& pack) {
  if (pack.level != 0) return pack.level;
  // LZMA's default is level 8 (64 MiB dictionary, fast bytes 64, match
  // search 48): within a percent of level 9's size at less CPU time; level 9
  // (fast bytes 273, match search 1024) stays for the last bytes
  // (tools/qvbuild/README.md has the figures).
  return pack.method == PackMethod::kLzma ? 8 : 6;
}

int RunBuild(const BuildRequest& request) {
  std::string error;
  // The outputs first: nothing is read, packed or written before it is sure
  // that the output can be written and harms no input.
  const fs::path uninstaller = request.noUninstaller         ? fs::path()
                               : request.uninstaller.empty() ? request.stub.parent_path() / kUninstallerName
                                                             : request.uninstaller;
  const std::vector<GuardedInput> inputs = {{"the setup folder", request.setupDir, true},
                                            {"the program folder", request.programDir, true},
                                            {"the installer program", request.stub, false},
                                            {"the uninstaller", uninstaller, false}};
  const std::string outName = Shown(request.out.filename());
  const fs::path splitPath = request.out.parent_path() / fs::u8path(SplitPackagePath(outName));
  const fs::path programTemp = fs::path(request.out).concat(".setup.pck");
  std::vector<fs::path> outputs = {request.out, PendingFile::TemporaryName(request.out),
                                   PendingFile::TemporaryName(programTemp)};
  if (outName.find(".exe") != std::string::npos) {
    outputs.push_back(splitPath);
    outputs.push_back(PendingFile::TemporaryName(splitPath));
  }
  error = OutputHarmsInput(outputs, inputs);
  if (error.empty()) error = CheckOutputFolder(request.out);
  if (!error.empty()) return Refuse(error);

  const fs::path setupIni = request.setupDir / "setup.ini";
  std::error_code ec;
  if (!fs::is_regular_file(setupIni, ec))
    return Refuse(Shown(setupIni) + ": missing; a setup folder needs its setup.ini");

  // The folders are listed and setup.ini read and checked (once, as the
  // installer will read it) before any output is made.
  std::vector<SourceItem> setupItems, programItems;
  if (!ScanFolder(request.setupDir, true, &setupItems, &error)) return Refuse(error);
  if (!ScanFolder(request.programDir, false, &programItems, &error)) return Refuse(error);
  std::unique_ptr<IniFileLines> packedSetupIni;
  if (!PrepareSetupIni(request.setupDir, request.setValues, request.strict, &setupItems, programItems, &packedSetupIni,
                       &error)) {
    return Refuse(error);
  }
  const uint8_t split = SetupConfigOf(*packedSetupIni).split;
  if (split && outName.find(".exe") == std::string::npos) {
    return Refuse(Shown(request.out) +
                  ": with Settings.Split the name must hold \".exe\", which the installer replaces by \".pkj\" to find "
                  "its program files");
  }

  // Both outputs are created before any packing, so that a folder that
  // cannot be written is named now, not after minutes of work.
  // The program package: the .pkj itself, or a temporary file that becomes setup.pck.
  PendingFile programFile(split ? splitPath : programTemp);
  PendingFile installer(request.out);
  if (!installer.Open(&error) || !programFile.Open(&error)) return Refuse(error);

  if (HasName(setupItems, "setup.pck")) {
    return Refuse(Shown(request.setupDir / "setup.pck") + ": the builder makes setup.pck; remove this one");
  }
  if (HasName(programItems, kUninstallDataName)) {
    return Refuse(Shown(request.programDir / kUninstallDataName) + ": the builder makes uninstall.dat; remove this one");
  }

  std::vector<uint8_t> stub;
  if (!fs::is_regular_file(request.stub, ec) || !ReadWholeFile(request.stub, fs::file_size(request.stub, ec), &stub, &error)) {
    return Refuse(Shown(request.stub) + ": the installer program cannot be read");
  }
  if (stub.size() >= kMaxPackageSize) return Refuse(Shown(request.stub) + ": not an installer program (2 GiB or more)");
  const InstallerProgramCheck program = CheckInstallerProgram(stub.data(), stub.size());
  if (!program.ok)
    return Refuse(Shown(request.stub) + ": " + program.problem + "; give the installer program, Install.exe");
  {
    MemoryPackageSource source(stub.data(), stub.size());
    PackageDirectory existing;
    if (ReadPackageDirectory(source, &existing) != PackageStatus::kNotAPackage) {
      return Refuse(Shown(request.stub) + ": already carries a package; give the bare installer program");
    }
    // A signature covers the file as it was signed: the package appended
    // after it would break it, and the installer would then call itself
    // damaged.
    const CertificateTableState signature = ReadCertificateTable(source).state;
    if (signature != CertificateTableState::kAbsent && signature != CertificateTableState::kNotAProgram) {
      return Refuse(Shown(request.stub) +
                    ": carries a certificate table (it is signed); appending a package breaks its signature. "
                    "Give the unsigned installer program and sign after building, with --sign-command");
    }
  }
  if (request.pack.verbosity == Verbosity::kVerbose) {
    std::fprintf(stderr, "qvbuild: %s: the %u-bit installer program, %zu bytes\n", Shown(request.stub).c_str(),
                 program.bits, stub.size());
  }

  uint64_t madeTime = 0;
  if (!MadeEntryTime(setupItems, programItems, &madeTime, &error)) return Refuse(error);

  // After the installer program's checks, so that a wrong program is named as
  // such before a missing uninstaller beside it.
  if (!request.noUninstaller && !BringsOwnUninstaller(programItems)) {
    if (!AddUninstallerItem(uninstaller, &programItems, &error)) return Refuse(error);
  }
  if (!ClampToSourceDate(&setupItems, &error) || !ClampToSourceDate(&programItems, &error)) return Refuse(error);

  {
    PackageWriter writer(programFile, 0);
    if (!AddItems(writer, programItems, request.pack, "packing program files", &error)) return Refuse(error);
    const std::string uninstall = InitialUninstallData(programItems);
    if (!AddBytes(writer, kUninstallDataName, std::vector<uint8_t>(uninstall.begin(), uninstall.end()), request.pack,
                  madeTime, &error)) {
      return Refuse(error);
    }
    for (const auto& [name, path] : request.testEntries) {
      std::string single;
      if (!Utf8ToWindows1252(name, &single)) single = name;
      std::vector<uint8_t> bytes;
      if (!ReadWholeFile(path, fs::file_size(path, ec), &bytes, &error)) return Refuse(error);
      PackageEntry entry;
      entry.name = single;
      entry.unpackedSize = entry.packedSize = static_cast<uint32_t>(bytes.size());
      entry.creationTime = entry.lastWriteTime = madeTime;
      if (!writer.AddRawEntry(entry, bytes.data(), bytes.size())) return Refuse(writer.error());
    }
    if (!FinishPackage(writer, request.pack, &error)) return Refuse(error);
  }
  if (!programFile.Close(&error)) return Refuse(error);

  // The installer: the program, then the setup package.
  if (!installer.Write(stub.data(), stub.size()))
    return Refuse(Shown(request.out) + ": writing failed (is the disk full?)");
  {
    PackageWriter writer(installer, static_cast<uint32_t>(stub.size()));
    if (!AddItems(writer, setupItems, request.pack, "packing setup files", &error)) return Refuse(error);
    if (!split && !AddPackageFile(writer, "setup.pck", programFile.tempPath(), madeTime, &error)) return Refuse(error);
    if (!FinishPackage(writer, request.pack, &error)) return Refuse(error);
  }
  if (!installer.Close(&error)) return Refuse(error);
  if (request.testEntries.empty()) {
    // Read everything back before it takes the output's name.
    // With Split, the temporary names pair up as the final ones do
    // (Install.exe.qvbuild-partial beside Install.pkj.qvbuild-partial), so the
    // check finds the program package too.
    std::vector<std::string> problems;
    if (!VerifyPackageFile(installer.tempPath(), true, &problems)) {
      return Refuse("the written installer does not verify: " + problems.front());
    }
  }
  if (!request.signCommand.empty() &&
      !SignInstaller(installer.tempPath(), request.out, request.signCommand, &error)) {
    return Refuse(error);
  }
  if (split && !programFile.Commit(&error)) return Refuse(error);
  if (!installer.Commit(&error)) return Refuse(error);
  if (request.pack.verbosity != Verbosity::kQuiet) {
    std::printf("wrote %s: %zu setup files, %zu program files and folders%s\n", Shown(request.out).c_str(),
                setupItems.size(), programItems.size(),
                split ? (", program files in " + Shown(splitPath)).c_str() : "");
  }
  return kExitOk;
}

int RunPack(const fs::path& folder, const fs::path& out, const PackSettings& pack) {
  std::string error = OutputHarmsInput({out, PendingFile::TemporaryName(out)}, {{"the packed folder", folder, true}});
  if (error.empty()) error = CheckOutputFolder(out);
  if (!error.empty()) return Refuse(error);
  PendingFile file(out);
  if (!file.Open(&error)) return Refuse(error);
  std::vector<SourceItem> items;
  if (!ScanFolder(folder, false, &items, &error) || !ClampToSourceDate(&items, &error)) return Refuse(error);
  PackageWriter writer(file, 0);
  if (!AddItems(writer, items, pack, "packing", &error)) return Refuse(error);
  if (!FinishPackage(writer, pack, &error)) return Refuse(error);
  if (!file.Close(&error)) return Refuse(error);
  std::vector<std::string> problems;
  if (!VerifyPackageFile(file.tempPath(), true, &problems)) return Refuse("the written package does not verify: " + problems.front());
  if (!file.Commit(&error)) return Refuse(error);
  if (pack.verbosity != Verbosity::kQuiet)
    std::printf("wrote %s: %zu files and folders\n", Shown(out).c_str(), items.size());
  return kExitOk;
}

}  // namespace qv::build
