#pragma once
// Shell link files (".lnk"): the desktop icon, the start-menu entries and the
// links of user tasks are all written here, through the shell's own link
// object, and read back here for the uninstaller. No folder is created: the
// caller makes sure the link's folder exists.
// Windows builds only (shell_link_win.cpp).
#include <cstdint>
#include <string>

namespace qv {

// The icon-file text that stands for the link's own target.
constexpr const char* kIconOfTarget = "|";

// Writes `linkFile` pointing at `target`. An icon file of "|" means the
// target's own icon; an icon index of -1 counts as 0. Every call initialises
// COM for itself and releases everything before it returns, so it can be
// called at any point of the run.
// True when the link object's file interface was asked to save (whatever the
// save gave), false when the link object or its file interface was missing.
bool CreateShellLink(const std::string& target, const std::string& linkFile, const std::string& workingFolder,
                     const std::string& arguments, int32_t showCommand, const std::string& description, int32_t hotkey,
                     const std::string& iconFile, int32_t iconIndex);

// The target path stored in `linkFile`, as written (not resolved: the target
// need not exist); empty when the file is no link the link object can load.
// COM is handled per call as for CreateShellLink.
std::string ShellLinkTarget(const std::string& linkFile);

// The same for a link file's bytes, read by the caller through a handle it
// holds (the uninstaller checks and deletes the link through that handle).
std::string ShellLinkTargetOfBytes(const std::string& bytes);

}  // namespace qv
