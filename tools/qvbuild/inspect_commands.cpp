// list, verify and extract: reading what the builder (or anyone) wrote.
#include <cinttypes>
#include <cstdio>

#include "commands.h"
#include "package/extraction.h"
#include "package/extraction_rules.h"
#include "package_files.h"
#include "setup/setup_config.h"
#include "sign_step.h"
#include "source_tree.h"

namespace qv::build {
namespace fs = std::filesystem;
namespace {

const char* KindName(uint32_t kind) {
  switch (kind) {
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
  for (size_t i = index + 1; i < entries.size() && entries[i].kind == kEntryGroupMember; ++i) {
    sizes.push_back(entries[i].unpackedSize);
  }
  return sizes;
}

bool OpenPackageFile(const fs::path& file, StreamPackageSource& source, PackageDirectory* directory,
                     std::string* problem) {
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
    if ((entry.kind == kEntryFile || entry.kind == kEntryGroupMember) && entry.name == name) return &entry;
  }
  return nullptr;
}

void ListDirectory(PackageSource& source, const std::string& label, const PackageDirectory& directory) {
  std::printf("# %s: %zu entries, data start %" PRIu32 ", directory %s\n", label.c_str(),
              directory.entries.size(), directory.dataStart, directory.directoryPacked ? "packed" : "plain");
  std::printf("# kind\tsize\tstored\tmethod\tgroup\tcreation\tlast-write\tname\n");
  int64_t offset = directory.dataStart;
  unsigned group = 0;
  std::string groupMethod;
  for (const PackageEntry& entry : directory.entries) {
    std::string method = DescribeMethod(source, directory, entry, offset);
    std::string groupText = "-";
    if (entry.kind == kEntryGroup) {
      groupMethod = method;
      groupText = std::to_string(++group);
    } else if (entry.kind == kEntryGroupMember) {
      method = groupMethod;
      groupText = std::to_string(group);
    }
    if (method.empty()) method = "-";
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
      continue;  // checked with its group
    }
    groupOffset = -1;
    std::vector<uint32_t> memberSizes;
    if (entry.kind == kEntryGroup) {
      groupOffset = offset;
      memberSizes = GroupMemberSizes(directory.entries, index);
      uint64_t total = 0;
      for (uint32_t size : memberSizes) total += size;
      if (memberSizes.empty() || total != entry.unpackedSize) {
        problems->push_back(label + ": group at " + std::to_string(offset) +
                            ": its files' sizes do not add up to its own");
      }
    } else if (!IsSafeEntryName(entry.name)) {
      problems->push_back(name + ": the name would leave the target folder");
    }
    if (entry.kind != kEntryFolder && entry.dataOffset != offset) {
      problems->push_back(name + ": its recorded data offset is " + std::to_string(entry.dataOffset) +
                          ", its bytes lie at " + std::to_string(offset));
    }
    if (!HasStoredBytes(entry)) continue;
    std::vector<uint8_t> contents;
    std::string problem;
    if (!EntryContents(source, directory, entry, offset, &contents, &problem, memberSizes)) {
      problems->push_back(name + ": " + problem);
      contents.clear();
    } else if (IsStoredPacked(entry)) {
      ++*blocks;
    }
    if (entry.name == "setup.ini" && setupIni) *setupIni = contents;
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
      const PackageStatus status = ReadPackageDirectory(source, innerBase, innerBase + StoredSize(entry), &inner);
      if (status != PackageStatus::kOk) {
        problems->push_back(name + ": " + DescribePackageStatus(status) + ": " + inner.problem);
      } else {
        VerifyDirectory(source, inner, label + "/setup.pck", problems, nullptr, blocks);
      }
    }
    offset += StoredSize(entry);
  }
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
  const size_t before = problems->size();
  VerifyDirectory(source, directory, Shown(file.filename()), problems, &setupIni, &blocks);
  if (!quiet) {
    std::printf("%s: %zu entries, %zu packed blocks checked\n", Shown(file).c_str(), directory.entries.size(),
                blocks);
  }
  // The program files travel beside an installer whose setup.ini says Split.
  const PackageEntry* ini = FindEntry(directory, "setup.ini");
  if (ini != nullptr &&
      ParseSetupConfig(std::string_view(reinterpret_cast<const char*>(setupIni.data()), setupIni.size())).split != 0) {
    const std::string name = Shown(file.filename());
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

int RunVerify(const fs::path& file) {
  std::vector<std::string> problems;
  const bool ok = VerifyPackageFile(file, false, &problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "qvbuild: %s\n", problem.c_str());
  bool signatureWarning = false;
  const std::string signature = DescribeSignature(file, &signatureWarning);
  std::printf("%s\n", signature.c_str());
  if (signatureWarning) std::fprintf(stderr, "qvbuild: warning: %s: %s\n", Shown(file).c_str(), signature.c_str());
  std::printf("%s\n", ok ? "verify: every entry is sound" : "verify: the package is damaged");
  return ok ? kExitOk : kExitFailed;
}

int RunList(const fs::path& file) {
  StreamPackageSource source;
  PackageDirectory directory;
  std::string problem;
  if (!OpenPackageFile(file, source, &directory, &problem)) {
    std::fprintf(stderr, "qvbuild: %s\n", problem.c_str());
    return kExitFailed;
  }
  ListDirectory(source, Shown(file), directory);
  int64_t offset = directory.dataStart;
  for (const PackageEntry& entry : directory.entries) {
    if (entry.name == "setup.pck" && entry.kind == kEntryFile && !IsStoredPacked(entry)) {
      PackageDirectory inner;
      const int64_t base = directory.base + offset;
      if (ReadPackageDirectory(source, base, base + StoredSize(entry), &inner) == PackageStatus::kOk) {
        ListDirectory(source, Shown(file) + "/setup.pck", inner);
      }
    }
    offset += StoredSize(entry);
  }
  return kExitOk;
}

int RunExtract(const fs::path& file, const fs::path& folder) {
  // Extraction takes single-byte paths, as the installer does.
  std::string packagePath, target;
  if (!Utf8ToWindows1252(Shown(file), &packagePath) || !Utf8ToWindows1252(Shown(folder), &target)) {
    std::fprintf(stderr, "qvbuild: the paths must be representable in Windows-1252\n");
    return kExitFailed;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  struct Reporter : DamageReporter {
    void ReportDamagedInstallation() override { std::fprintf(stderr, "qvbuild: %s\n", kDamagedInstallationText); }
  } reporter;
  Package package(ExtractionHooks{nullptr, &reporter, nullptr});
  if (!package.OpenPackage(packagePath, nullptr)) {
    std::fprintf(stderr, "qvbuild: %s: %s: %s\n", Shown(file).c_str(), DescribePackageStatus(package.openStatus()),
                 package.problem());
    return kExitFailed;
  }
  package.ExtractPackage(target, std::string());
  package.ClosePackage();
  const ExtractionCounts& counts = package.counts();
  std::printf("extracted %u files into %s", counts.written, Shown(folder).c_str());
  std::printf(" (%u damaged, %u with names outside the folder, %u not writable)\n", counts.damaged,
              counts.hostile, counts.unwritable);
  return package.damaged() || counts.unwritable > 0 ? kExitFailed : kExitOk;
}

}  // namespace qv::build
