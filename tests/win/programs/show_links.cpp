// Test program: show_links.exe <link file or folder>...
//            or show_links.exe --folder <code>...
//            or show_links.exe --make <link file> <target>
// Prints each link as the shell's link object reads it, one line a link:
//   <link file> -> target=<path> args=<arguments> dir=<working folder> icon=<file>,<index> show=<n>
// A folder argument prints every ".lnk" file directly inside it, sorted by
// name. A link that cannot be loaded prints "<link file> -> <unreadable>".
// With --folder, prints the shell's special folder of each code (0 the
// desktop, 2 the current user's Programs folder, ...) without a trailing "\",
// one a line.
// With --make, writes a link to the target (another program's link, for the
// tests of what the uninstaller leaves alone).
// Used by the demo and the end-to-end tests to show what an installation made.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/unique_handle_win.h"

namespace {

std::string Describe(const std::string& linkFile) {
  qv::ComPtr<IShellLinkA> link;
  qv::ComPtr<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid()))) {
    return "<no link object>";
  }
  wchar_t wide[MAX_PATH * 2] = {};
  MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, wide, MAX_PATH * 2);
  if (FAILED(file->Load(wide, STGM_READ))) return "<unreadable>";
  char target[1024] = {}, arguments[1024] = {}, folder[1024] = {}, icon[1024] = {};
  int iconIndex = 0, show = 0;
  link->GetPath(target, sizeof target, nullptr, SLGP_RAWPATH);
  link->GetArguments(arguments, sizeof arguments);
  link->GetWorkingDirectory(folder, sizeof folder);
  link->GetIconLocation(icon, sizeof icon, &iconIndex);
  link->GetShowCmd(&show);
  return std::string("target=") + target + " args=" + arguments + " dir=" + folder + " icon=" + icon + "," +
         std::to_string(iconIndex) + " show=" + std::to_string(show);
}

std::vector<std::string> LinksIn(const std::string& folder) {
  std::vector<std::string> links;
  WIN32_FIND_DATAA found;
  qv::UniqueFindHandle find(FindFirstFileA((folder + "*.lnk").c_str(), &found));
  if (!find) return links;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) links.push_back(folder + found.cFileName);
  } while (FindNextFileA(find.Get(), &found));
  std::sort(links.begin(), links.end());
  return links;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--folder") {
    for (int i = 2; i < argc; ++i) {
      char folder[MAX_PATH + 1] = {};
      if (!SHGetSpecialFolderPathA(nullptr, folder, std::atoi(argv[i]), FALSE)) return 1;
      std::printf("%s\n", folder);
    }
    return 0;
  }
  if (FAILED(CoInitialize(nullptr))) return 2;
  if (argc == 4 && std::string(argv[1]) == "--make") {
    qv::ComPtr<IShellLinkA> link;
    qv::ComPtr<IPersistFile> file;
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[2], -1, wide, MAX_PATH * 2);
    const bool made =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) &&
        SUCCEEDED(link->SetPath(argv[3])) && SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.PutVoid())) &&
        SUCCEEDED(file->Save(wide, TRUE));
    file.Reset();
    link.Reset();
    CoUninitialize();
    return made ? 0 : 3;
  }
  for (int i = 1; i < argc; ++i) {
    std::string path = argv[i];
    const DWORD attributes = GetFileAttributesA(path.c_str());
    std::vector<std::string> links;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      if (path.back() != '\\') path += '\\';
      links = LinksIn(path);
    } else {
      links.push_back(path);
    }
    for (const std::string& link : links) std::printf("%s -> %s\n", link.c_str(), Describe(link).c_str());
  }
  CoUninitialize();
  return 0;
}
