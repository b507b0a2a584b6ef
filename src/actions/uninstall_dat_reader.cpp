#include "actions/uninstall_dat_reader.h"

#include <string>

#include "platform/ini_file.h"

namespace qv {
namespace {

// A count as the writers write it: decimal digits only, within
// kMaxUninstallEntries; a missing key counts 0. -1 for anything else.
int32_t ReadCount(const PreferenceFile& ini, const char* key) {
  const std::string text = ini.ReadIniString(key);
  if (text.empty()) return 0;
  if (text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int32_t count = std::stoi(text);
  return count <= kMaxUninstallEntries ? count : -1;
}

// Reads key prefix + 1 .. prefix + count of the selected group; every one of
// them must be there (a count that promises more than the group holds is
// damage).
bool ReadNumberedKeys(PreferenceFile& ini, const char* group, const char* prefix, int32_t count,
                      std::vector<std::string>* values) {
  if (count < 0) return false;
  if (count > 0 && !ini.SelectIniGroup(group)) return false;
  values->reserve(static_cast<size_t>(count));
  const std::string missing(1, '\0');
  for (int32_t i = 1; i <= count; ++i) {
    std::string value = ini.ReadIniString(prefix + std::to_string(i), missing);
    if (value == missing) return false;
    values->push_back(std::move(value));
  }
  return true;
}

void ReadText(const PreferenceFile& ini, const char* key, std::string* text) { *text = ini.ReadIniString(key, *text); }

void ReadTexts(PreferenceFile& ini, UninstallTexts* texts) {
  ini.SelectIniGroup("Language");
  ReadText(ini, "Titel", &texts->titel);
  ReadText(ini, "Msg", &texts->msg);
  ReadText(ini, "Version", &texts->version);
  ReadText(ini, "UninstInfo", &texts->uninstInfo);
  ReadText(ini, "DelAll", &texts->delAll);
  ReadText(ini, "Error", &texts->error);
  ReadText(ini, "Mutex", &texts->mutex);
  ReadText(ini, "Status", &texts->status);
  ReadText(ini, "Logon", &texts->logon);
  ReadText(ini, "User", &texts->user);
  ReadText(ini, "Password", &texts->password);
  ReadText(ini, "RQ_Titel", &texts->rqTitel);
  ReadText(ini, "RQ_Msg", &texts->rqMsg);
  ReadText(ini, "OK", &texts->ok);
  ReadText(ini, "Cancel", &texts->cancel);
  ReadText(ini, "Ready", &texts->ready);
  ReadText(ini, "Login", &texts->login);
}

}  // namespace

bool UninstallDataBytesReadable(std::string_view bytes) { return bytes.find('\0') == std::string_view::npos; }

bool ReadUninstallData(PreferenceFile& ini, UninstallData* data) {
  ini.SelectIniGroup("Settings");
  data->progDir = ini.ReadIniString("ProgDir");
  data->progExe = ini.ReadIniString("ProgExe");
  data->guid = ini.ReadIniString("GUID");
  data->progLink = ini.ReadIniString("ProgLink");
  data->startMenu = ini.ReadIniString("StartMenu");
  data->desktopIcon = ini.ReadIniString("DesktopIcon");
  data->loginAdmin = ini.ReadIniInteger("LoginAdmin", 0) == 1;
  const int32_t fileCount = ReadCount(ini, "Files");
  const int32_t folderCount = ReadCount(ini, "Folders");
  if (data->progDir.empty()) return false;
  if (!ReadNumberedKeys(ini, "Files", "File", fileCount, &data->files)) return false;
  if (!ReadNumberedKeys(ini, "Folders", "Folder", folderCount, &data->folders)) return false;
  ReadTexts(ini, &data->texts);
  ini.SelectIniGroup("StartMenu");
  static const char* const kLinkKeys[kStartMenuLinkCount] = {"Program",  "AddExe",   "Help",
                                                             "Homepage", "IUpdater", "Uninstall"};
  for (int i = 0; i < kStartMenuLinkCount; ++i) data->startMenuLinks[i] = ini.ReadIniString(kLinkKeys[i]);
  ini.SelectIniGroup("StartProg");
  data->beforeUninst = ini.ReadIniString("BeforeUninst");
  data->beforeParam = ini.ReadIniString("BeforeParam");
  data->afterUninst = ini.ReadIniString("AfterUninst");
  data->afterParam = ini.ReadIniString("AfterParam");
  ini.SelectIniGroup("UserTask");
  const int32_t recordCount = ReadCount(ini, "Number");
  return ReadNumberedKeys(ini, "UserTask", "Task", recordCount, &data->taskRecords);
}

}  // namespace qv
