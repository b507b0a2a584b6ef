#pragma once
// The installation folder that an unattended run is given (with /P, /DIR=,
// /D=, or the default of setup.ini): nobody is there to see an installation
// land somewhere unexpected, so a folder that would do harm or could not be
// made is refused and the run ends with its own exit code instead.
#include <string>

namespace qv {

class SystemFolders;

// Why `folder` (after the folder macros, with or without its trailing "\")
// cannot be the installation folder; empty when it can. Refused:
//  - anything but a full path: a drive letter, ":\" and a name, or a UNC path
//    "\\server\share\name" (a relative or drive-relative path would depend
//    on the current folder);
//  - a part that is no folder name on Windows (control characters, < > : " /
//    | ? *, a trailing dot or blank, "." or "..", device names);
//  - more than Windows' limit for a folder (248 characters with the zero);
//  - a drive root or share, and the system's own folders: Windows and all
//    below it, the system folder, Program Files and Common Files themselves,
//    the user's profile folders (desktop, documents, application data, the
//    start menu's Programs and Startup) and the temporary folder;
//  - the current folder, which is most often the installer's own.
std::string InstallFolderProblem(const std::string& folder, const SystemFolders& system);

// True when `folder` is a full path: a drive letter, ":\" and more, or
// "\\server\share\...". Any other path would be taken relative to the
// current folder, where nothing should be installed and from where the
// uninstaller refuses to remove it; every run refuses it, not only an
// unattended one.
bool IsFullFolderPath(const std::string& folder);

}  // namespace qv
