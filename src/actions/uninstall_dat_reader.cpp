#include "actions/uninstall_dat_reader.h"

#include "platform/ini_file.h"

namespace qv {
namespace {

// Reads key prefix + 1 .. prefix + count of the selected group.
bool ReadNumberedKeys(PreferenceFile& ini, const char* group, const char* prefix, int32_t count,
                      std::vector<std::string>* values) {
  if (count < 0 || count > kMaxUninstallEntries) return false;
  ini.SelectIniGroup(group);
  values->reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i) values->push_back(ini.ReadIniString(prefix + std::to_string(i)));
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

bool ReadUninstallData(PreferenceFile& ini, UninstallData* data) {
  ini.SelectIniGroup("Settings");
  data->progDir = ini.ReadIniString("ProgDir");
  data->progExe = ini.ReadIniString("ProgExe");
  data->guid = ini.ReadIniString("GUID");
  data->progLink = ini.ReadIniString("ProgLink");
  data->startMenu = ini.ReadIniString("StartMenu");
  data->desktopIcon = ini.ReadIniString("DesktopIcon");
  data->loginAdmin = ini.ReadIniInteger("LoginAdmin", 0) == 1;
  const int32_t fileCount = ini.ReadIniInteger("Files", 0);
  const int32_t folderCount = ini.ReadIniInteger("Folders", 0);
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
  const int32_t recordCount = ini.ReadIniInteger("Number", 0);
  return ReadNumberedKeys(ini, "UserTask", "Task", recordCount, &data->taskRecords);
}

}  // namespace qv
