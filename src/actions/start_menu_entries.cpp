/*
 * Decides, without touching the system, which start-menu, desktop and homepage links to write and
 * what each link file is called, from the run record and the language texts. StartMenuLinkFilesOf
 * builds all six link paths. StartMenuLinks keeps only those whose setting is non-empty or
 * non-zero, and fills each program link through ProgramLink, so they all show the target's own
 * icon at index 0.
 */
#include "actions/start_menu_entries.h"

#include "actions/shell_link.h"
#include "base/text.h"
#include "setup/apply_settings.h"
#include "setup/run_record.h"
#include "setup/text_table.h"

namespace qv {

const char kUrlDllIcon[] = "C:\\WINDOWS\\system32\\url.dll";
const char kUpdaterProgram[] = "qvIUpdater.exe";
const char kUninstallProgram[] = "Uninstall.exe";
const char kUpdaterLanguageFolder[] = "qvIUpd\\";
const char kUpdaterLanguageFile[] = "qvIUpd\\qvIUpdater.lng";

namespace {

constexpr const char kLinkExtension[] = ".lnk";

std::string WithoutLeadingQuote(const std::string& text) {
  // Only one leading quote is dropped; a closing quote further on is left for the caller to cut.
  return !text.empty() && text.front() == '"' ? text.substr(1) : text;
}

// Both kinds of separator count, so "a/b\c" splits before "c".
size_t LastSeparator(const std::string& text) { return text.find_last_of("\\/"); }

ShellLinkRequest ProgramLink(const std::string& linkFile, const std::string& target, const std::string& folder,
                             const std::string& arguments) {
  // kIconOfTarget tells CreateShellLink to take the target itself as the icon file.
  return ShellLinkRequest{target, linkFile, folder, arguments, kIconOfTarget, 0};
}

// A link's name from a text of the language file: spaces (and only spaces)
// at its ends are dropped.
std::string LinkName(const std::string& text) { return std::string(Trim(text, " ")); }

}  // namespace

std::string AdditionalProgramFileName(const std::string& exe) {
  const size_t separator = LastSeparator(exe);
  std::string name = WithoutLeadingQuote(separator == std::string::npos ? exe : exe.substr(separator + 1));
  // For exe "\"tools\\Viewer.exe\" -x" the text after the last separator is `Viewer.exe" -x`,
  // which is cut at its quote to give "Viewer.exe"; with no separator at all, the whole text goes
  // through the same quote handling.
  return name.substr(0, name.find('"'));
}

std::string AdditionalProgramFolder(const std::string& exe) {
  const size_t separator = LastSeparator(exe);
  if (separator == std::string::npos) return std::string();
  // The same "\"tools\\Viewer.exe\" -x" gives `tools\`: everything through the separator, minus
  // the opening quote.
  return WithoutLeadingQuote(exe.substr(0, separator + 1));
}

StartMenuLinkFiles StartMenuLinkFilesOf(const std::string& startMenuFolder, const std::string& programLinkName,
                                        const std::string& exe, const TextTable& texts) {
  const std::string& s = startMenuFolder;
  StartMenuLinkFiles files;
  files.program = s + programLinkName + kLinkExtension;
  files.addExe = s + NameBeforeFirstDot(AdditionalProgramFileName(exe)) + kLinkExtension;
  files.help = s + LinkName(texts.install.helpLinkName) + kLinkExtension;
  files.homepage = s + LinkName(texts.install.homepageLinkName) + kLinkExtension;
  files.iUpdater = s + LinkName(texts.startMenu.updaterLinkName) + kLinkExtension;
  files.uninstall = s + LinkName(texts.install.uninstallLinkName) + kLinkExtension;
  return files;
}

std::vector<ShellLinkRequest> StartMenuLinks(const RunRecord& record, const TextTable& texts) {
  const SetupConfig& c = record.config;
  const std::string& dir = record.installFolder;
  const StartMenuLinkFiles files =
      StartMenuLinkFilesOf(record.startMenuFolder, record.programLinkName, c.exe, texts);

  std::vector<ShellLinkRequest> links;
  // The order of these pushes is the order in which the links are created. The additional
  // program's working folder is the install folder plus its own folder part.
  if (!c.progExe.empty()) links.push_back(ProgramLink(files.program, dir + c.progExe, dir, c.progParameter));
  if (!c.exe.empty()) {
    links.push_back(ProgramLink(files.addExe, dir + c.exe, dir + AdditionalProgramFolder(c.exe), std::string()));
  }
  if (!c.help.empty()) links.push_back(ProgramLink(files.help, dir + c.help, dir, std::string()));
  if (!c.url.empty()) {
    // The address itself is the target; the shell opens it with the browser.
    links.push_back(ShellLinkRequest{c.url, files.homepage, std::string(), std::string(), kUrlDllIcon, 0});
  }
  // These two are flags: any non-zero value adds the link.
  if (c.iUpdater != 0) links.push_back(ProgramLink(files.iUpdater, dir + kUpdaterProgram, dir, std::string()));
  if (c.unistall != 0) links.push_back(ProgramLink(files.uninstall, dir + kUninstallProgram, dir, std::string()));
  return links;
}

ShellLinkRequest DesktopLink(const RunRecord& record, const std::string& desktopFolder) {
  // Unlike the start-menu program link, this one is built even when progExe is empty.
  return ProgramLink(desktopFolder + record.programLinkName + kLinkExtension,
                     record.installFolder + record.config.progExe, record.installFolder,
                     record.config.progParameter);
}

std::string UpdaterLanguageSource(const std::string& setupFolder, const std::string& languageFile) {
  return setupFolder + NameBeforeFirstDot(languageFile) + ".upd";
}

}  // namespace qv
