#pragma once
// The temporary setup folder that receives the setup files of the package:
// the temporary folder, then a new GUID, then "\".
#include <functional>
#include <string>

namespace qv {

class LoginFallback;

// temporary folder + guid + "\"; empty when either part is empty (no setup
// folder then: nothing is created in, or removed from, a folder that the
// installer did not make itself).
std::string BuildSetupFolderPath(const std::string& tempFolder, const std::string& guid);

// `folder` less its trailing blanks (spaces, tabs), "/" and "\": the path the
// create-directory call gets.
std::string FolderPathForCreate(const std::string& folder);

// Creates the last level of `folder` with one create-directory call (the
// parent must exist), with an access list for the current user, the
// Administrators and SYSTEM only (PrivateFolderSecurity). When that fails, an administrator is shown the copy
// error at once; anybody else gets the administrator login and one more try,
// and the copy error when that fails too. `showCopyError` shows the message
// (title and text of the copy error, error icon). True when the folder was
// created.
bool CreateSetupFolder(const std::string& folder, LoginFallback& login, const std::function<void()>& showCopyError);

// Deletes every file directly inside `folder` that matches "*.*", without
// entering subfolders and without changing file attributes, then removes the
// folder itself. A subfolder, or a file that the system refuses to delete,
// stays (and so does the folder). Links and junctions are never followed: an
// entry that is a link (a reparse point, or a file whose resolved path lies
// elsewhere) is left alone, and a folder path that is a link is not touched
// at all. Nothing is reported. An empty path does nothing.
void RemoveSetupFolder(const std::string& folder);

}  // namespace qv
