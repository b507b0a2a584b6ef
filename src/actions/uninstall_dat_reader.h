#pragma once
// Reading uninstall.dat for the uninstaller: the builder's file and folder
// lists and what the installer added (setup/uninstall_dat_keys.def holds the
// layout). Counts are taken from the
// file's Settings and UserTask groups, and keys beyond them (left by an older
// installation in the same folder) are not read. Nothing read here is
// trusted: actions/uninstall_safety.h checks every path before it is used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/uninstall_dat_keys.h"

namespace qv {

class PreferenceFile;

// The uninstaller's texts from group Language, in the installation's language.
// A key the file lacks keeps the English default.
struct UninstallTexts {
  std::string titel = DefaultOf(UninstallDatKey::kTitel);
  std::string msg = DefaultOf(UninstallDatKey::kMsg);
  std::string version = DefaultOf(UninstallDatKey::kVersion);
  std::string uninstInfo = DefaultOf(UninstallDatKey::kUninstInfo);
  std::string delAll = DefaultOf(UninstallDatKey::kDelAll);
  std::string error = DefaultOf(UninstallDatKey::kError);
  std::string mutex = DefaultOf(UninstallDatKey::kMutex);
  std::string status = DefaultOf(UninstallDatKey::kStatus);
  std::string logon = DefaultOf(UninstallDatKey::kLogon);
  std::string user = DefaultOf(UninstallDatKey::kUser);
  std::string password = DefaultOf(UninstallDatKey::kPassword);
  std::string rqTitel = DefaultOf(UninstallDatKey::kRqTitel);
  std::string rqMsg = DefaultOf(UninstallDatKey::kRqMsg);
  std::string ok = DefaultOf(UninstallDatKey::kOk);
  std::string cancel = DefaultOf(UninstallDatKey::kCancel);
  std::string ready = DefaultOf(UninstallDatKey::kReady);
  std::string login = DefaultOf(UninstallDatKey::kLogin);
  std::string restricted = DefaultOf(UninstallDatKey::kRestricted);
};

// The six start-menu links of group StartMenu, in the file's order.
constexpr int kStartMenuLinkCount = 6;

struct UninstallData {
  // [Settings]
  std::string progDir, progExe, guid, progLink, startMenu, desktopIcon;
  bool loginAdmin = false;
  // [Files], [Folders]: names relative to the installation folder.
  std::vector<std::string> files;
  std::vector<std::string> folders;
  UninstallTexts texts;
  std::string startMenuLinks[kStartMenuLinkCount];
  // [StartProg]
  std::string beforeUninst, beforeParam, afterUninst, afterParam;
  // [UserTask]: Task1 .. TaskNumber, as written.
  std::vector<std::string> taskRecords;
};

// Largest count of files, folders or records that is believed; a larger
// count is damage (a file this size would not be read in reasonable time).
constexpr int32_t kMaxUninstallEntries = 1000000;

// Reads the open file `ini` into `data`. False when a count is not a plain
// decimal number up to kMaxUninstallEntries, a numbered key within a count is
// missing, or Settings.ProgDir is missing.
bool ReadUninstallData(PreferenceFile& ini, UninstallData* data);

// Reads only the builder's lists of the open file `ini` (the files and
// folders the package installed) into `data`; false as ReadUninstallData for
// a damaged count or a missing numbered key. An installation reads them from
// the file its package brought, to learn what an earlier version had that
// this one has not.
bool ReadInstalledLists(PreferenceFile& ini, UninstallData* data);

// Windows builds only (uninstall_dat_reader_win.cpp): uninstall.dat of the
// installation folder `installFolder` (a final path with its "\"), read whole
// through a handle whose final path lies inside that folder (not a link to a
// file elsewhere), then read as ReadUninstallData does. False when it is
// missing, a link, larger than any installation writes, holds a zero byte or
// is damaged. The uninstaller reads its installation with it, and an
// installation over an earlier one the earlier installation's file.
bool LoadUninstallDataFile(const std::string& installFolder, UninstallData* data);

// False for bytes that no writer of uninstall.dat makes and the preference
// file reader would silently cut short: a zero byte ends its reading, so the
// rest of the file (its lists) would go unread and nothing be removed.
bool UninstallDataBytesReadable(std::string_view bytes);

}  // namespace qv
