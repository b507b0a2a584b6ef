#pragma once
// Which paths the uninstaller may delete. uninstall.dat lies in a folder that
// the user may be able to write, while the uninstaller often runs as an
// administrator; so nothing the file names is trusted. Every path is checked
// here before anything is removed, against folders that the caller learns
// from the system (so that tests can choose them):
//
// - the installation folder is the folder Uninstall.exe runs from, never what
//   the file says (a ProgDir naming another folder removes nothing);
// - installed files and folders lie inside the installation folder, named by
//   the builder's relative names, which follow the extraction's name rule;
// - links (".lnk", ".url") lie inside the desktop, Programs or Startup folders;
//   the start-menu group lies strictly inside a Programs folder and is none of
//   those folders nor holds one;
// - copied files lie in the installation folder or in the current user's
//   profile folders or the common application-data folder, never under the
//   Windows folder or inside another program's folder;
// - an installation folder that is a drive root, a system folder or the parent
//   of one is never emptied nor removed.
//
// Full paths must be plain: a drive letter, ":\" and names that the
// extraction's name rule accepts (no "..", no streams, no device names, no
// trailing dots or blanks). Drive-relative, UNC and "\\?\" forms are refused.
#include <string>
#include <vector>

namespace qv {

// The folders of the running system that the rules need; each a full path,
// with or without its trailing "\", empty when the system has none. On the
// running system each is the folder's final path (links resolved, long names),
// so that the same rules hold for what a handle says an object really is.
struct UninstallFolders {
  std::string installFolder;                 // the folder of the running Uninstall.exe
  std::string uninstallerFile;               // the Uninstall.exe that was started, inside installFolder
  std::string desktopFolder;                 // the current user's desktop, where the program's link goes
  std::vector<std::string> linkFolders;      // desktops, Programs, Startup (user and common)
  std::vector<std::string> programsFolders;  // Programs (user and common): where start-menu groups lie
  std::vector<std::string> copyFolders;      // the user's profile folders, common application data
  std::vector<std::string> systemFolders;    // Windows, Program Files, Programs, Startup, profiles, Desktop, Documents
  std::string windowsFolder;
  std::string systemFolder;                      // where regsvr32.exe is taken from, never from uninstall.dat
  std::vector<std::string> programFilesFolders;  // Program Files (both views), Common Files
};

// A full path as Windows reads it: "/" taken as "\", and a run of separators
// after the drive as one. The installer writes such paths (a folder macro that
// ends with "\" followed by "\name" gives "C:\Program Files\\name"). A path
// without a drive letter comes back unchanged, so a UNC path stays refused.
std::string NormalizedFullPath(const std::string& path);

// True for "X:\" followed by names that the extraction's name rule accepts.
bool IsPlainFullPath(const std::string& path);

// Why the installation folder can be neither emptied nor removed; empty when
// it can. Not a plain full folder path, a drive root, one of the system
// folders, or a folder that holds one of them.
std::string ProtectedFolderReason(const std::string& installFolder, const std::vector<std::string>& systemFolders);

// True when `progDir` (Settings.ProgDir) names the installation folder.
bool ProgDirMatches(const std::string& progDir, const std::string& installFolder);

// The full path of an installed file or folder named relative to the
// installation folder; empty when the name is not safe (".." parts, "/", a
// drive, a leading "\", streams, device names ...).
std::string InstalledPath(const std::string& relativeName, const std::string& installFolder);

// True for a plain full path inside the installation folder.
bool MayRemoveInstalled(const std::string& path, const UninstallFolders& folders);
// True for a plain full path ending in ".lnk" or ".url" inside a link folder.
bool MayRemoveLink(const std::string& path, const UninstallFolders& folders);
// True for a plain full path where a copy task could have put a file for this
// user: the installation folder, or a copy folder, but never under the Windows
// folder nor under Program Files outside the installation folder.
bool MayRemoveCopiedFile(const std::string& path, const UninstallFolders& folders);
// True for a plain start-menu folder strictly inside a Programs folder that is
// no link folder (Startup) and holds none.
bool MayRemoveStartMenuFolder(const std::string& folder, const UninstallFolders& folders);

// The folders between `path` and `stopFolder` (exclusive), deepest first: the
// folders a removal may leave empty. Empty when `path` is not inside it.
std::vector<std::string> FoldersUpTo(const std::string& path, const std::string& stopFolder);

}  // namespace qv
