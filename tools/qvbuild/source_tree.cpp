/*
 * Walks a host folder into the package's item list and refuses anything the installer could not
 * extract. Walker recurses depth-first: it reads each folder's children in path order and converts
 * each name to a Windows-1252 entry name. It adds a folder's files at once and enters that
 * folder's sub-folders only afterwards. ScanFolder then sorts the files by entry name, puts all
 * folders before them, and rejects names that collide once case is folded or that IsSafeEntryName
 * refuses. The first failure stops the walk, and its message is kept in Walker::error.
 */
#include "source_tree.h"

#include <algorithm>
#include <cctype>

#include "package/extraction_rules.h"
#include "package/package_format.h"

namespace qv::build {
namespace fs = std::filesystem;
namespace {

std::string Utf8Of(const fs::path& path) {
  const auto text = path.u8string();
  // u8string may hold char8_t; its bytes are copied unchanged into a plain std::string.
  return std::string(text.begin(), text.end());
}

// Upper-cases ASCII and the Windows-1252 letters that have a case partner.
std::string FoldCase(std::string name) {
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // In this range the lower-case letters lie 32 above their capitals; 0xF7 is skipped because it
    // has no case partner.
    if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 32);
    else if (u >= 0xE0 && u <= 0xFE && u != 0xF7) c = static_cast<char>(u - 32);
    else if (u == 0x9A || u == 0x9C || u == 0x9E) c = static_cast<char>(u - 16);  // š œ ž
    else if (u == 0xFF) c = static_cast<char>(0x9F);                             // ÿ
  }
  // Example: the folder "Data\" and the file "data" both fold to "DATA".
  if (!name.empty() && name.back() == '\\') name.pop_back();  // a folder and a file of one name collide too
  return name;
}

struct Walker {
  fs::path root;
  fs::path canonicalRoot;
  bool flat;
  std::vector<SourceItem> folders, files;
  std::string error;

  bool Fail(const std::string& message) {
    error = message;
    return false;
  }

  // The entry name of a path below the root, or false with a message.
  bool EntryName(const fs::path& path, std::string* name) {
    // The parts are joined with "\", the separator of entry names, whatever separator the host
    // uses.
    const fs::path relative = path.lexically_relative(root);
    std::string converted;
    for (const fs::path& part : relative) {
      std::string single;
      if (!Utf8ToWindows1252(Utf8Of(part), &single)) {
        return Fail(Shown(path) + ": the name has characters that Windows-1252 cannot hold");
      }
      const std::string problem = CheckNamePart(single);
      if (!problem.empty()) return Fail(Shown(path) + ": " + problem);
      if (!converted.empty()) converted += '\\';
      converted += single;
    }
    *name = converted;
    return true;
  }

  bool AddFile(const fs::path& path, const fs::path& contentsPath) {
    SourceItem item;
    if (!EntryName(path, &item.name)) return false;
    std::error_code ec;
    // The size and times come from `contentsPath`, which is the target when `path` is a link,
    // while the name comes from `path` itself.
    const uintmax_t size = fs::file_size(contentsPath, ec);
    if (ec) return Fail(Shown(path) + ": cannot be read (" + ec.message() + ")");
    if (size > kMaxPackageSize) return Fail(Shown(path) + ": a file of 2 GiB or more cannot go into a package");
    item.size = size;
    item.hostPath = contentsPath;
    if (!ReadFileTimes(contentsPath, &item.times)) return Fail(Shown(path) + ": its times cannot be read");
    files.push_back(std::move(item));
    return true;
  }

  bool Walk(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::directory_entry> children;
    // An iterator error ends the loop and is reported after it. The children are gathered first so
    // they can be sorted into a fixed order.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(*it);
    if (ec) return Fail(Shown(folder) + ": cannot be read (" + ec.message() + ")");
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    std::vector<fs::path> subfolders;
    for (const fs::directory_entry& child : children) {
      const fs::path& path = child.path();
      // The name first: on Windows a device name such as "nul.txt" is not
      // even a file, and the message should say why.
      std::string name;
      if (!EntryName(path, &name)) return false;
      if (child.is_symlink(ec)) {
        // A link is followed only to a file inside the folder: anything else
        // would put foreign files into the package, or loop.
        const fs::path target = fs::weakly_canonical(path, ec);
        if (ec || !fs::exists(target, ec)) return Fail(Shown(path) + ": a link to nothing");
        const fs::path inside = target.lexically_relative(canonicalRoot);
        // An empty relative path means none exists, as with another drive on Windows; a leading
        // ".." means the target lies outside the root.
        if (inside.empty() || *inside.begin() == "..") {
          return Fail(Shown(path) + ": a link that escapes its folder (to " + Shown(target) + ")");
        }
        if (!fs::is_regular_file(target, ec)) return Fail(Shown(path) + ": a link to a folder is not supported");
        if (!AddFile(path, target)) return false;
      } else if (child.is_directory(ec)) {
        if (flat) return Fail(Shown(path) + ": the setup folder cannot hold sub-folders (the installer removes only the files directly in its setup folder)");
        subfolders.push_back(path);
      } else if (child.is_regular_file(ec)) {
        if (!AddFile(path, path)) return false;
      } else {
        return Fail(Shown(path) + ": neither a file nor a folder");
      }
    }
    // Sub-folders are entered only after every file of this folder is added. Each one is listed
    // before its own contents, so parents come first.
    for (const fs::path& sub : subfolders) {
      SourceItem item;
      item.folder = true;
      if (!EntryName(sub, &item.name)) return false;
      // A trailing backslash marks a folder entry.
      item.name += '\\';
      item.hostPath = sub;
      if (!ReadFileTimes(sub, &item.times)) return Fail(Shown(sub) + ": its times cannot be read");
      folders.push_back(std::move(item));
      if (!Walk(sub)) return false;
    }
    return true;
  }
};

}  // namespace

std::string Shown(const fs::path& path) { return Utf8Of(path); }

// The installer refuses the same names (extraction_rules.h): one rule for both.
std::string CheckNamePart(const std::string& part) { return EntryNamePartProblem(part); }

bool ScanFolder(const fs::path& root, bool flat, std::vector<SourceItem>* items, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    *error = Shown(root) + ": not a folder";
    return false;
  }
  Walker walker;
  walker.root = root;
  // If canonical fails, `ec` is set and the walk below is never started.
  walker.canonicalRoot = fs::canonical(root, ec);
  walker.flat = flat;
  if (ec || !walker.Walk(root)) {
    *error = walker.error.empty() ? Shown(root) + ": cannot be read" : walker.error;
    return false;
  }
  // Files are sorted by entry name across all folders. Folders keep their walk order, which
  // already lists each parent before its children.
  std::sort(walker.files.begin(), walker.files.end(),
            [](const SourceItem& a, const SourceItem& b) { return a.name < b.name; });
  items->clear();
  for (SourceItem& item : walker.folders) items->push_back(std::move(item));
  for (SourceItem& item : walker.files) items->push_back(std::move(item));
  // Windows compares names without regard to case: "A.txt" and "a.txt"
  // would land on the same file.
  std::vector<std::pair<std::string, const SourceItem*>> folded;
  for (const SourceItem& item : *items) folded.emplace_back(FoldCase(item.name), &item);
  // After sorting, equal folded names lie next to each other, so one pass over neighbours finds
  // every collision.
  std::sort(folded.begin(), folded.end());
  for (size_t i = 1; i < folded.size(); ++i) {
    if (folded[i].first == folded[i - 1].first) {
      *error = Shown(folded[i].second->hostPath) + ": differs from " + Shown(folded[i - 1].second->hostPath) +
               " only in letter case, which Windows does not tell apart";
      return false;
    }
  }
  // Checked last, on the finished list, with the same rule the installer applies.
  for (const SourceItem& item : *items) {
    if (!IsSafeEntryName(item.name)) {
      *error = Shown(item.hostPath) + ": the name would leave the installation folder";
      return false;
    }
  }
  return true;
}

}  // namespace qv::build
