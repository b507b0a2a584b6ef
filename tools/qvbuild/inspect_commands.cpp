// list, verify and extract: reading what the builder (or anyone) wrote.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "commands.h"
#include "human_format.h"
#include "installer_program.h"
#include "package/extraction.h"
#include "package/extraction_rules.h"
#include "package_files.h"
#include "pending_file.h"
#include "setup/setup_config.h"
#include "setup_settings.h"
#include "sign_step.h"
#include "source_tree.h"

namespace qv::build {
namespace fs = std::filesystem;
namespace {

const char* KindName(uint32_t kind) {
  switch (kind) {
    // Both plain files and the files inside a group are shown as "file"; only the group itself is
    // "group".
    case kEntryFolder: return "folder";
    case kEntryFile: return "file";
    case kEntryGroup: return "group";
    case kEntryGroupMember: return "file";
    default: return "unknown";
  }
}

// The sizes of the files of the group at entries[index] (the kind-3 entries
// right after it).
std::vector<uint32_t> GroupMemberSizes(const std::vector<PackageEntry>& entries, size_t index) {
  std::vector<uint32_t> sizes;
  // Collection stops at the first entry of another kind, so a group followed directly by a file
  // has no members.
  for (size_t i = index + 1; i < entries.size() && entries[i].kind == kEntryGroupMember; ++i) {
    sizes.push_back(entries[i].unpackedSize);
  }
  return sizes;
}

bool OpenPackageFile(const fs::path& file, StreamPackageSource& source, PackageDirectory* directory,
                     std::string* problem) {
  // A file that cannot be opened gets its own message, apart from a directory that fails to parse,
  // whose message carries the package status and the reader's detail.
  if (!source.Open(file)) {
    *problem = Shown(file) + ": cannot be read";
    return false;
  }
  const PackageStatus status = ReadPackageDirectory(source, directory);
  if (status != PackageStatus::kOk) {
    *problem = Shown(file) + ": " + DescribePackageStatus(status) + ": " + directory->problem;
    return false;
  }
  return true;
}

const PackageEntry* FindEntry(const PackageDirectory& directory, const char* name) {
  for (const PackageEntry& entry : directory.entries) {
    // Only files and group members are searched, and the first entry with that exact name wins.
    if ((entry.kind == kEntryFile || entry.kind == kEntryGroupMember) && entry.name == name) return &entry;
  }
  return nullptr;
}

void ListDirectory(PackageSource& source, const std::string& label, const PackageDirectory& directory, bool human) {
  std::printf("# %s: %zu entries, data start %" PRIu32 ", directory %s\n", label.c_str(),
              directory.entries.size(), directory.dataStart, directory.directoryPacked ? "packed" : "plain");
  if (human) {
    std::printf("# %-6s %10s %10s %-8s %5s  %-20s  %s\n", "kind", "size", "stored", "method", "group",
                "last-write (UTC)", "name");
  } else {
    std::printf("# kind\tsize\tstored\tmethod\tgroup\tcreation\tlast-write\tname\n");
  }
  // The data of the entries lies back to back from dataStart, so each entry's offset is the sum of
  // the stored sizes before it.
  int64_t offset = directory.dataStart;
  unsigned group = 0;
  std::string groupMethod;
  for (const PackageEntry& entry : directory.entries) {
    std::string method = DescribeMethod(source, directory, entry, offset);
    std::string groupText = "-";
    // Groups are numbered from 1, and each member shows the method and number of the group that
    // came before it.
    if (entry.kind == kEntryGroup) {
      groupMethod = method;
      groupText = std::to_string(++group);
    } else if (entry.kind == kEntryGroupMember) {
      method = groupMethod;
      groupText = std::to_string(group);
    }
    if (method.empty()) method = "-";
    if (human) {
      std::printf("  %-6s %10s %10s %-8s %5s  %-20s  %s\n", KindName(entry.kind), HumanSize(entry.unpackedSize).c_str(),
                  HumanSize(StoredSize(entry)).c_str(), method.c_str(), groupText.c_str(),
                  HumanFileTime(entry.lastWriteTime).c_str(), Windows1252ToUtf8(entry.name).c_str());
      // The human form moves on to the next entry here, so the offset must also advance here.
      offset += StoredSize(entry);
      continue;
    }
    std::printf("%s\t%" PRIu32 "\t%" PRIu32 "\t%s\t%s\t%" PRIu64 "\t%" PRIu64 "\t%s\n", KindName(entry.kind),
                entry.unpackedSize, StoredSize(entry), method.c_str(), groupText.c_str(), entry.creationTime,
                entry.lastWriteTime, Windows1252ToUtf8(entry.name).c_str());
    offset += StoredSize(entry);
  }
}

// Checks one package's entries; nested setup.pck is checked as a package too.
void VerifyDirectory(PackageSource& source, const PackageDirectory& directory, const std::string& label,
                     std::vector<std::string>* problems, std::vector<uint8_t>* setupIni, size_t* blocks) {
  int64_t offset = directory.dataStart;
  // Reset at every entry that is not a group member, so a member that comes after a plain file or
  // folder is reported as having no group.
  int64_t groupOffset = -1;  // the data offset of the group whose files follow
  for (size_t index = 0; index < directory.entries.size(); ++index) {
    const PackageEntry& entry = directory.entries[index];
    const std::string name = label + ": " + Windows1252ToUtf8(entry.name);
    if (entry.kind > kEntryGroupMember) {
      problems->push_back(name + ": an entry of unknown kind " + std::to_string(entry.kind));
      continue;
    }
    if (entry.kind == kEntryGroupMember) {
      if (!IsSafeEntryName(entry.name)) problems->push_back(name + ": the name would leave the target folder");
      if (groupOffset < 0) problems->push_back(name + ": a group's file without its group");
      // A member's bytes lie inside its group's stored bytes, so it does not advance `offset`.
      continue;  // checked with its group
    }
    groupOffset = -1;
    std::vector<uint32_t> memberSizes;
    if (entry.kind == kEntryGroup) {
      groupOffset = offset;
      memberSizes = GroupMemberSizes(directory.entries, index);
      uint64_t total = 0;
      for (uint32_t size : memberSizes) total += size;
      // For example, members of 10 and 20 bytes must make a group of 30 unpacked bytes. A group
      // with no members is reported as well.
      if (memberSizes.empty() || total != entry.unpackedSize) {
        problems->push_back(label + ": group at " + std::to_string(offset) +
                            ": its files' sizes do not add up to its own");
      }
    } else if (!IsSafeEntryName(entry.name)) {
      problems->push_back(name + ": the name would leave the target folder");
    }
    // Folders have no data, so their recorded offset is not compared.
    if (entry.kind != kEntryFolder && entry.dataOffset != offset) {
      problems->push_back(name + ": its recorded data offset is " + std::to_string(entry.dataOffset) +
                          ", its bytes lie at " + std::to_string(offset));
    }
    if (!HasStoredBytes(entry)) continue;
    std::vector<uint8_t> contents;
    std::string problem;
    if (!EntryContents(source, directory, entry, offset, &contents, &problem, memberSizes)) {
      problems->push_back(name + ": " + problem);
      // If the contents fail, setupIni can end up empty rather than holding half-read bytes.
      contents.clear();
    } else if (IsStoredPacked(entry)) {
      ++*blocks;
    }
    if (entry.name == "setup.ini" && setupIni) *setupIni = contents;
    // The group's bytes are its members' bytes in order, so each member begins at the sum of the
    // sizes before it. With sizes 10 and 20 and setup.ini second, it is bytes 10 to 29.
    if (entry.kind == kEntryGroup && setupIni && contents.size() == entry.unpackedSize) {
      // setup.ini may be one of the group's files.
      size_t at = 0;
      for (size_t k = 0; k < memberSizes.size(); ++k) {
        if (directory.entries[index + 1 + k].name == "setup.ini") {
          setupIni->assign(contents.begin() + at, contents.begin() + at + memberSizes[k]);
        }
        at += memberSizes[k];
      }
    }
    if (entry.name == "setup.pck") {
      PackageDirectory inner;
      const int64_t innerBase = directory.base + offset;
      // The inner package is read only inside the stored bytes of this entry, based at its
      // absolute position in the file.
      const PackageStatus status = ReadPackageDirectory(source, innerBase, innerBase + StoredSize(entry), &inner);
      if (status != PackageStatus::kOk) {
        problems->push_back(name + ": " + DescribePackageStatus(status) + ": " + inner.problem);
      } else {
        // The nested check passes no setupIni, so only the outer package's setup.ini is kept, and
        // its packed blocks add to the same count.
        VerifyDirectory(source, inner, label + "/setup.pck", problems, nullptr, blocks);
      }
    }
    offset += StoredSize(entry);
  }
}

// What the file is: "installer program (32-bit) with a package", "stand-alone
// package", or "not a package: ..."; false for anything that is not a sound
// installer or package (a package behind a program that is not the
// installer included).
bool DescribePackageFile(const fs::path& file, std::string* what) {
  StreamPackageSource source;
  PackageDirectory directory;
  if (!source.Open(file)) {
    *what = "not a package: it cannot be read";
    return false;
  }
  const PackageStatus status = ReadPackageDirectory(source, &directory);
  if (status != PackageStatus::kOk) {
    *what = std::string("not a package: ") + DescribePackageStatus(status) +
            (*directory.problem ? std::string(" (") + directory.problem + ")" : std::string());
    return false;
  }
  // A data start of 0 means nothing lies before the package.
  if (directory.dataStart == 0) {
    *what = "stand-alone package";
    return true;
  }
  // Everything before the data start is taken to be the program, and it is read in full.
  std::vector<uint8_t> program(directory.dataStart);
  if (!source.ReadAt(0, program.data(), program.size())) {
    *what = "not a package: the program before it cannot be read";
    return false;
  }
  const InstallerProgramCheck check = CheckInstallerProgram(program.data(), program.size());
  if (!check.ok) {
    *what = "a package behind a file that is not the installer program: " + check.problem;
    return false;
  }
  *what = "installer program (" + std::to_string(check.bits) + "-bit) with a package";
  return true;
}

// The program package that `file` carries: setup.pck inside it, or the .pkj
// beside it. Writes setup.pck out to `copy` (a temporary file) and returns its
// path, or returns the .pkj's; empty with `problem` when there is none.
fs::path ProgramPackageOf(const fs::path& file, PendingFile& copy, std::string* problem) {
  StreamPackageSource source;
  PackageDirectory directory;
  if (!OpenPackageFile(file, source, &directory, problem)) return {};
  int64_t offset = directory.dataStart;
  for (const PackageEntry& entry : directory.entries) {
    // Only a plain file entry counts. A setup.pck inside a group is not looked at.
    if (entry.kind == kEntryFile && entry.name == "setup.pck") {
      if (IsStoredPacked(entry)) {
        *problem = Shown(file) + ": its setup.pck is a packed block, not a package";
        return {};
      }
      if (!copy.Open(problem)) return {};
      // The entry is copied in 1 MiB parts, read from its absolute position, so the whole inner
      // package is never held in memory.
      std::vector<uint8_t> chunk(1 << 20);
      for (uint32_t done = 0; done < entry.unpackedSize;) {
        const size_t part = std::min<size_t>(chunk.size(), entry.unpackedSize - done);
        if (!source.ReadAt(directory.base + offset + done, chunk.data(), part) || !copy.Write(chunk.data(), part)) {
          *problem = Shown(file) + ": setup.pck cannot be copied out";
          return {};
        }
        done += static_cast<uint32_t>(part);
      }
      if (!copy.Close(problem)) return {};
      return copy.tempPath();
    }
    offset += StoredSize(entry);
  }
  const std::string name = Shown(file.filename());
  // The .pkj is looked for only when the file name holds ".exe"; its name comes from
  // SplitPackagePath.
  if (name.find(".exe") != std::string::npos) {
    const fs::path split = file.parent_path() / fs::u8path(SplitPackagePath(name));
    std::error_code ec;
    if (fs::is_regular_file(split, ec)) return split;
  }
  *problem = Shown(file) + ": carries no setup.pck, and no .pkj lies beside it: no program files to extract";
  return {};
}

}  // namespace

bool VerifyPackageFile(const fs::path& file, bool quiet, std::vector<std::string>* problems) {
  StreamPackageSource source;
  PackageDirectory directory;
  std::string problem;
  if (!OpenPackageFile(file, source, &directory, &problem)) {
    problems->push_back(problem);
    return false;
  }
  std::vector<uint8_t> setupIni;
  size_t blocks = 0;
  // Problems already in the list are not counted, so the result says only whether this file added
  // any.
  const size_t before = problems->size();
  VerifyDirectory(source, directory, Shown(file.filename()), problems, &setupIni, &blocks);
  if (!quiet) {
    std::printf("%s: %zu entries, %zu packed blocks checked\n", Shown(file).c_str(), directory.entries.size(),
                blocks);
  }
  // The program files travel beside an installer whose setup.ini says Split.
  const PackageEntry* ini = FindEntry(directory, "setup.ini");
  // When setup.ini was found but its bytes could not be read, setupIni is empty, and the empty
  // text is parsed.
  if (ini != nullptr &&
      ParseSetupConfig(std::string_view(reinterpret_cast<const char*>(setupIni.data()), setupIni.size())).split != 0) {
    const std::string name = Shown(file.filename());
    // Without ".exe" in the name, the .pkj's name cannot be found, and that is a problem in its
    // own right.
    if (name.find(".exe") == std::string::npos) {
      problems->push_back(Shown(file) + ": Settings.Split is set, but the name holds no \".exe\" to find the .pkj by");
    } else {
      const fs::path split = file.parent_path() / fs::u8path(SplitPackagePath(name));
      StreamPackageSource splitSource;
      PackageDirectory splitDirectory;
      if (!OpenPackageFile(split, splitSource, &splitDirectory, &problem)) {
        problems->push_back(problem);
      } else {
        size_t splitBlocks = 0;
        VerifyDirectory(splitSource, splitDirectory, Shown(split.filename()), problems, nullptr, &splitBlocks);
        if (!quiet) {
          std::printf("%s: %zu entries, %zu packed blocks checked\n", Shown(split).c_str(),
                      splitDirectory.entries.size(), splitBlocks);
        }
      }
    }
  }
  return problems->size() == before;
}

int RunVerify(const fs::path& file, Verbosity verbosity) {
  std::vector<std::string> problems;
  const bool quiet = verbosity == Verbosity::kQuiet;
  bool ok = VerifyPackageFile(file, quiet, &problems);
  std::string what;
  // The description decides the result only when verification found nothing, because any other
  // cause is already among the problems.
  if (!DescribePackageFile(file, &what) && ok) {
    // A sound package behind a program that is not the installer; anything
    // else is among the problems already.
    ok = false;
    problems.push_back(Shown(file) + ": " + what);
  }
  for (const std::string& problem : problems) std::fprintf(stderr, "qvbuild: %s\n", problem.c_str());
  bool signatureWarning = false;
  const std::string signature = DescribeSignature(file, &signatureWarning);
  if (!quiet) std::printf("%s: %s\n%s\n", Shown(file).c_str(), what.c_str(), signature.c_str());
  // A signature warning goes to the error stream even in quiet mode; it does not change the exit
  // code.
  if (signatureWarning) std::fprintf(stderr, "qvbuild: warning: %s: %s\n", Shown(file).c_str(), signature.c_str());
  if (!quiet) std::printf("%s\n", ok ? "verify: every entry is sound" : "verify: the package is damaged");
  return ok ? kExitOk : kExitFailed;
}

int RunList(const fs::path& file, bool human) {
  StreamPackageSource source;
  PackageDirectory directory;
  std::string problem;
  if (!OpenPackageFile(file, source, &directory, &problem)) {
    std::fprintf(stderr, "qvbuild: %s\n", problem.c_str());
    return kExitFailed;
  }
  ListDirectory(source, Shown(file), directory, human);
  int64_t offset = directory.dataStart;
  for (const PackageEntry& entry : directory.entries) {
    // Only a plain setup.pck at the top level is listed. One that fails to parse is skipped here
    // without a message.
    if (entry.name == "setup.pck" && entry.kind == kEntryFile && !IsStoredPacked(entry)) {
      PackageDirectory inner;
      const int64_t base = directory.base + offset;
      if (ReadPackageDirectory(source, base, base + StoredSize(entry), &inner) == PackageStatus::kOk) {
        ListDirectory(source, Shown(file) + "/setup.pck", inner, human);
      }
    }
    offset += StoredSize(entry);
  }
  return kExitOk;
}

int RunExtract(const fs::path& file, const fs::path& folder, bool programFiles, Verbosity verbosity) {
  fs::path package = file;
  // setup.pck comes out beside the target folder for the time of the extraction.
  fs::path normalFolder = folder.lexically_normal();
  // A trailing separator is removed, so "out/" gives the temporary file "out.setup.pck" beside the
  // folder, not inside it.
  if (!normalFolder.has_filename()) normalFolder = normalFolder.parent_path();
  PendingFile copy(fs::path(normalFolder).concat(".setup.pck"));
  std::error_code ec;
  // A failure here is not reported; extraction then counts files it cannot write.
  fs::create_directories(folder, ec);
  if (programFiles) {
    std::string problem;
    package = ProgramPackageOf(file, copy, &problem);
    if (package.empty()) {
      std::fprintf(stderr, "qvbuild: %s\n", problem.c_str());
      return kExitFailed;
    }
  }
  // Extraction takes single-byte paths, as the installer does.
  std::string packagePath, target;
  if (!Utf8ToWindows1252(Shown(package), &packagePath) || !Utf8ToWindows1252(Shown(folder), &target)) {
    std::fprintf(stderr, "qvbuild: the paths must be representable in Windows-1252\n");
    return kExitFailed;
  }
  struct Reporter : DamageReporter {
    void ReportDamagedInstallation() override { std::fprintf(stderr, "qvbuild: %s\n", kDamagedInstallationText); }
  } reporter;
  Package reader;
  if (!reader.OpenPackage(packagePath)) {
    std::fprintf(stderr, "qvbuild: %s: %s: %s\n", Shown(package).c_str(), DescribePackageStatus(reader.openStatus()),
                 reader.problem());
    return kExitFailed;
  }
  reader.ExtractPackage(target, std::string(), ExtractionHooks{nullptr, &reporter, nullptr, nullptr});
  reader.ClosePackage();
  const ExtractionCounts& counts = reader.counts();
  if (verbosity != Verbosity::kQuiet) {
    std::printf("extracted %u %sfiles into %s", counts.written, programFiles ? "program " : "", Shown(folder).c_str());
    std::printf(" (%u damaged, %u with names outside the folder, %u not writable)\n", counts.damaged, counts.hostile,
                counts.unwritable);
  }
  // Damage and files that cannot be written fail the command, while names that would leave the
  // folder are only counted.
  return reader.damaged() || counts.unwritable > 0 ? kExitFailed : kExitOk;
}

}  // namespace qv::build
