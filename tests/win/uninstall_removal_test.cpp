// The uninstaller's removal primitives on a real file system, under Wine:
// emptying an installation folder while some files are still needed, and a
// junction inside it that points elsewhere.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/removal.h"
#include "process_test_support.h"

namespace qv {
namespace {

using namespace qv::test;

// Every file and folder below `folder`, relative, folders ending in "\".
void ListInto(const std::string& folder, const std::string& prefix, std::set<std::string>* names) {
  // Recurses into real folders only; a junction or other reparse folder is listed by its name but
  // never entered, so the listing never leaves the tree.
  WIN32_FIND_DATAA found;
  UniqueFindHandle find(FindFirstFileA((folder + "*").c_str(), &found));
  if (!find) return;
  do {
    const std::string name = found.cFileName;
    // The search also returns the "." and ".." entries, which must not be listed or recursed into.
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      names->insert(prefix + name + "\\");
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        ListInto(folder + name + "\\", prefix + name + "\\", names);
      }
    } else {
      names->insert(prefix + name);
    }
  } while (FindNextFileA(find.Get(), &found));
}
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  ListInto(folder, "", &names);
  return names;
}

void MakeTree(const std::string& root, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // A trailing backslash marks a folder; the caller lists each folder before anything inside it,
    // since a folder must exist before it can hold files.
    if (name.back() == '\\') {
      ASSERT_TRUE(CreateDirectoryA((root + name).c_str(), nullptr)) << name;
    } else {
      ASSERT_TRUE(WriteAll(root + name, "x")) << name;
    }
  }
}

// Every case builds the same tree and keeps different files; left is exactly what must remain: the
// kept files and the folders leading to them, but not the empty folder or any other file.
TEST(RemoveFolderContents, LeavesTheKeptFilesAndTheFoldersThatHoldThem) {
  struct Case {
    const char* name;
    std::vector<std::string> keep;  // relative to the folder
    std::set<std::string> left;
  } cases[] = {
      {"nothing kept", {}, {}},
      {"the running uninstaller", {"Uninstall.exe"}, {"Uninstall.exe"}},
      {"a program in a subfolder", {"tools\\after.exe"}, {"tools\\", "tools\\after.exe"}},
      {"both, one name in other case",
       {"UNINSTALL.EXE", "tools\\deep\\after.exe"},
       {"Uninstall.exe", "tools\\", "tools\\deep\\", "tools\\deep\\after.exe"}},
      {"a kept file that is not there", {"gone.exe"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string root = scratch.Path() + "install\\";
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    MakeTree(root, {"Uninstall.exe", "notes.txt", "tools\\", "tools\\after.exe", "tools\\other.dll", "tools\\deep\\",
                    "tools\\deep\\after.exe", "tools\\deep\\data.bin", "empty\\"});
    std::vector<std::string> keep;
    // Kept names are passed as full paths; in the mixed-case case "UNINSTALL.EXE" still keeps the
    // file, which is listed under its real name Uninstall.exe.
    for (const std::string& name : c.keep) keep.push_back(root + name);
    const ContentRemoval removal = RemoveFolderContents(root, keep);
    EXPECT_EQ(removal.failed, 0u);
    EXPECT_EQ(removal.scheduled, 0u);
    EXPECT_EQ(Listing(root), c.left);
    EXPECT_TRUE(Exists(root)) << "the folder itself stays";
    // What is left is the caller's to remove (the scratch folder goes one level deep).
    for (const char* name : {"tools\\deep\\after.exe", "tools\\after.exe", "Uninstall.exe"}) {
      DeleteFileA((root + name).c_str());
    }
    // Folders are removed deepest first; removing a folder the case did not leave simply fails.
    RemoveDirectoryA((root + "tools\\deep").c_str());
    RemoveDirectoryA((root + "tools").c_str());
    RemoveDirectoryA(root.c_str());
  }
}

// A mount-point reparse buffer pointing at `target` (a full path ending in
// "\"), as FSCTL_SET_REPARSE_POINT takes it.
std::vector<char> JunctionBuffer(const std::string& target) {
  const std::wstring substitute = L"\\??\\" + std::wstring(target.begin(), target.end());
  const std::wstring print(target.begin(), target.end());
  const size_t substituteBytes = substitute.size() * sizeof(wchar_t);
  const size_t printBytes = print.size() * sizeof(wchar_t);
  // Header (8), four USHORT offsets (8), the two names each with a zero.
  const size_t pathBytes = substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t);
  std::vector<char> buffer(16 + pathBytes, 0);
  // Writes a 16-bit field low byte first, keeping only the low 16 bits of value.
  auto put16 = [&](size_t at, size_t value) {
    buffer[at] = static_cast<char>(value & 0xFF);
    buffer[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  memcpy(buffer.data(), &tag, sizeof tag);
  // Counts everything after the 8-byte header: the four offsets and the names, 8 + 32 = 40 in the
  // example.
  put16(4, 8 + pathBytes);                       // ReparseDataLength
  put16(8, 0);                                   // SubstituteNameOffset
  put16(10, substituteBytes);                    // SubstituteNameLength
  // The print name starts after the substitute name and its zero.
  put16(12, substituteBytes + sizeof(wchar_t));  // PrintNameOffset
  put16(14, printBytes);                         // PrintNameLength
  // The zeros after each name come from the zero-filled buffer, not from the copies.
  memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
  memcpy(buffer.data() + 16 + substituteBytes + sizeof(wchar_t), print.data(), printBytes);
  return buffer;
}

// Makes `link` (a new folder) a junction to `target`; false where the file
// system cannot.
bool MakeJunction(const std::string& link, const std::string& target) {
  if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
  // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all, and FILE_FLAG_OPEN_REPARSE_POINT
  // opens the folder itself rather than what a reparse point leads to.
  UniqueFileHandle folder(CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  std::vector<char> buffer = JunctionBuffer(target);
  DWORD returned = 0;
  const bool made = folder && DeviceIoControl(folder.Get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                                              static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  // The handle is closed before the attributes are read and before the folder may be removed.
  folder.Reset();
  const DWORD attributes = GetFileAttributesA(link.c_str());
  // Success needs both the control call and the reparse attribute on the folder; otherwise the
  // empty folder is removed so that no stray entry is left behind.
  if (made && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  RemoveDirectoryA(link.c_str());
  return false;
}

// The test is skipped where no junction can be made.
TEST(RemovalAndJunctions, AJunctionInsideIsNeitherEnteredNorRemoved) {
  ScratchFolder scratch;
  const std::string root = scratch.Path() + "install\\";
  const std::string outside = scratch.Path() + "outside\\";
  ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
  ASSERT_TRUE(WriteAll(outside + "precious.txt", "keep me"));
  if (!MakeJunction(root + "elsewhere", outside)) {
    RemoveDirectoryA(root.c_str());
    GTEST_SKIP() << "this file system makes no junctions";
  }
  ASSERT_TRUE(Exists(root + "elsewhere\\precious.txt")) << "the junction leads outside";

  // Final paths have the junction resolved; the backslash appended to finalRoot keeps a folder
  // whose name only begins with the root's name from counting as inside.
  const std::string finalRoot = FinalPathOf(root);
  ASSERT_FALSE(finalRoot.empty());
  const FinalPathRule inside = [&](const std::string& finalPath) { return finalPath.rfind(finalRoot + "\\", 0) == 0; };
  struct Step {
    const char* name;
    RemovalResult result;
  } steps[] = {
      // A file named through the junction lies outside in truth.
      {"file through it", RemoveFile(root + "elsewhere\\precious.txt", inside)},
      // A listed folder that is the junction: a link is never deleted, as
      // deleting it could reach what it leads to.
      {"folder", RemoveEmptyFolder(root + "elsewhere\\", inside)},
  };
  EXPECT_EQ(steps[0].result, RemovalResult::Refused) << steps[0].name;
  EXPECT_EQ(steps[1].result, RemovalResult::Refused) << steps[1].name;
  EXPECT_EQ(ReadAll(outside + "precious.txt"), "keep me");

  ASSERT_TRUE(MakeJunction(root + "again", outside));
  ASSERT_TRUE(WriteAll(root + "own.txt", "x"));
  // With nothing kept, own.txt must go while both junctions stay.
  const ContentRemoval removal = RemoveFolderContents(root, {});
  EXPECT_EQ(removal.failed, 2u) << "the two junctions stay and are counted";
  EXPECT_EQ(Listing(root), (std::set<std::string>{"again\\", "elsewhere\\"}));
  EXPECT_EQ(ReadAll(outside + "precious.txt"), "keep me") << "emptying the folder went through the junction";

  // Junctions are taken away as empty folders, which leaves the target folder and its file
  // untouched.
  RemoveDirectoryA((root + "again").c_str());
  RemoveDirectoryA((root + "elsewhere").c_str());
  DeleteFileA((outside + "precious.txt").c_str());
  RemoveDirectoryA(outside.c_str());
  RemoveDirectoryA(root.c_str());
}

}  // namespace
}  // namespace qv
