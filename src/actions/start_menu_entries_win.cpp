/*
 * Carries out the portable link decisions on the running system. Every link goes through
 * CreateShellLink with its result ignored, and the updater's language file is copied only after
 * the journal has been told about the write.
 */
#include <windows.h>

#include "actions/shell_link.h"
#include "actions/start_menu_entries.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/install_journal.h"
#include "setup/run_record.h"

namespace qv {
namespace {

constexpr int32_t kDesktopFolder = 0;
constexpr int32_t kShowNormal = 1;

void MakeLink(const ShellLinkRequest& link) {
  // A link that fails is simply missing; the others are still made.
  (void)CreateShellLink(link.target, link.linkFile, link.workingFolder, link.arguments, kShowNormal, std::string(),
                        0, link.iconFile, link.iconIndex);
}

}  // namespace

void CreateStartMenuEntries(RunRecord& record, const TextTable& texts) {
  // Noted before any link is made, so it is recorded even when every link fails.
  record.startMenuExe = record.config.exe;
  // A failed folder creation is ignored; the links inside it then simply fail one by one.
  if (!FolderExists(record.startMenuFolder)) (void)CreateFolderPath(record.startMenuFolder);
  for (const ShellLinkRequest& link : StartMenuLinks(record, texts)) MakeLink(link);
}

std::string CreateDesktopLink(const RunRecord& record) {
  const ShellLinkRequest link = DesktopLink(record, SpecialFolder(kDesktopFolder));
  MakeLink(link);
  return link.linkFile;
}

void CopyUpdaterLanguage(const RunRecord& record) {
  const std::string source = UpdaterLanguageSource(record.setupFolder, record.languageFile);
  if (!FileExists(source)) return;
  const std::string folder = record.installFolder + kUpdaterLanguageFolder;
  // The folder is journalled only when this call created it, so a folder that already existed is
  // not recorded.
  if (!FolderExists(folder) && CreateDirectoryA(folder.c_str(), nullptr)) JournalFolderCreated(folder);
  const std::string target = record.installFolder + kUpdaterLanguageFile;
  // FALSE lets the copy overwrite an existing target.
  if (JournalFileWrite(target, FileWrite::kReplace)) (void)CopyFileA(source.c_str(), target.c_str(), FALSE);
}

}  // namespace qv
