/*
 * Turns an open uninstall.dat preference file into an UninstallData. Single settings, texts and
 * links are read with their table defaults, while the file, folder and task lists are each a count
 * followed by numbered keys 1 through that count. Every group is selected before its keys are
 * read, so the order of the steps matters. A damaged count or a missing numbered key fails the
 * whole read.
 */
#include "actions/uninstall_dat_reader.h"

#include <string>
#include <utility>

#include "platform/ini_file.h"

namespace qv {
namespace {

using Key = UninstallDatKey;

// Falls back to the key's table default when the selected group lacks the key.
std::string Read(const PreferenceFile& ini, Key key) { return ini.ReadIniString(KeyOf(key), DefaultOf(key)); }

// A count as the writers write it: decimal digits only, within
// kMaxUninstallEntries; a missing key counts 0. -1 for anything else.
int32_t ReadCount(const PreferenceFile& ini, Key key) {
  const std::string text = ini.ReadIniString(KeyOf(key));
  if (text.empty()) return 0;
  // Up to seven digits cannot overflow stoi. "-3" fails the digit test and "12345678" fails the
  // length test, and both give -1. "1000001" passes both tests and is refused by the range check
  // below.
  if (text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int32_t count = std::stoi(text);
  return count <= kMaxUninstallEntries ? count : -1;
}

// Reads the numbered keys 1 .. count of `key`'s group; every one of them must
// be there (a count that promises more than the group holds is damage).
bool ReadNumberedKeys(PreferenceFile& ini, Key key, int32_t count, std::vector<std::string>* values) {
  if (count < 0) return false;
  // A count of 0 selects no group and reads nothing, so an absent group is accepted then.
  if (count > 0 && !ini.SelectIniGroup(GroupOf(key))) return false;
  values->reserve(static_cast<size_t>(count));
  // A one-character zero string marks an absent key. Text that passed UninstallDataBytesReadable
  // holds no zero byte, so no stored value can equal it, while an empty value still counts as
  // present.
  const std::string missing(1, '\0');
  for (int32_t i = 1; i <= count; ++i) {
    std::string value = ini.ReadIniString(NumberedKey(key, static_cast<size_t>(i)), missing);
    if (value == missing) return false;
    values->push_back(std::move(value));
  }
  return true;
}

void ReadTexts(PreferenceFile& ini, UninstallTexts* t) {
  const std::pair<Key, std::string*> texts[] = {
      {Key::kTitel, &t->titel},       {Key::kMsg, &t->msg},
      {Key::kVersion, &t->version},   {Key::kUninstInfo, &t->uninstInfo},
      {Key::kDelAll, &t->delAll},     {Key::kError, &t->error},
      {Key::kMutex, &t->mutex},       {Key::kStatus, &t->status},
      {Key::kLogon, &t->logon},       {Key::kUser, &t->user},
      {Key::kPassword, &t->password}, {Key::kRqTitel, &t->rqTitel},
      {Key::kRqMsg, &t->rqMsg},       {Key::kOk, &t->ok},
      {Key::kCancel, &t->cancel},     {Key::kReady, &t->ready},
      {Key::kLogin, &t->login},       {Key::kRestricted, &t->restricted},
  };
  ini.SelectIniGroup(GroupOf(Key::kTitel));
  for (const auto& [key, text] : texts) *text = Read(ini, key);
}

}  // namespace

bool UninstallDataBytesReadable(std::string_view bytes) { return bytes.find('\0') == std::string_view::npos; }

bool ReadInstalledLists(PreferenceFile& ini, UninstallData* data) {
  // Both counts are read from this group before ReadNumberedKeys selects the lists' groups, which
  // would change where later reads look.
  ini.SelectIniGroup(GroupOf(Key::kFileCount));
  const int32_t fileCount = ReadCount(ini, Key::kFileCount);
  const int32_t folderCount = ReadCount(ini, Key::kFolderCount);
  data->files.clear();
  data->folders.clear();
  // A -1 count fails here, and the folder list is not read once the file list fails.
  return ReadNumberedKeys(ini, Key::kFile, fileCount, &data->files) &&
         ReadNumberedKeys(ini, Key::kFolder, folderCount, &data->folders);
}

bool ReadUninstallData(PreferenceFile& ini, UninstallData* data) {
  ini.SelectIniGroup(GroupOf(Key::kProgDir));
  data->progDir = Read(ini, Key::kProgDir);
  data->progExe = Read(ini, Key::kProgExe);
  data->guid = Read(ini, Key::kGuid);
  data->progLink = Read(ini, Key::kProgLink);
  data->startMenu = Read(ini, Key::kStartMenu);
  data->desktopIcon = Read(ini, Key::kDesktopIcon);
  // Any value other than exactly "1" reads as false, matching the "1" or "0" the writer stores.
  data->loginAdmin = Read(ini, Key::kLoginAdmin) == "1";
  if (data->progDir.empty()) return false;
  if (!ReadInstalledLists(ini, data)) return false;
  ReadTexts(ini, &data->texts);
  ini.SelectIniGroup(GroupOf(Key::kLinkProgram));
  const Key links[kStartMenuLinkCount] = {Key::kLinkProgram,  Key::kLinkAddExe,   Key::kLinkHelp,
                                          Key::kLinkHomepage, Key::kLinkIUpdater, Key::kLinkUninstall};
  for (int i = 0; i < kStartMenuLinkCount; ++i) data->startMenuLinks[i] = Read(ini, links[i]);
  ini.SelectIniGroup(GroupOf(Key::kBeforeUninst));
  data->beforeUninst = Read(ini, Key::kBeforeUninst);
  data->beforeParam = Read(ini, Key::kBeforeParam);
  data->afterUninst = Read(ini, Key::kAfterUninst);
  data->afterParam = Read(ini, Key::kAfterParam);
  ini.SelectIniGroup(GroupOf(Key::kRecordCount));
  return ReadNumberedKeys(ini, Key::kTask, ReadCount(ini, Key::kRecordCount), &data->taskRecords);
}

}  // namespace qv
