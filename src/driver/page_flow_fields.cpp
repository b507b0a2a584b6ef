// The settings page's two folder fields: what they become when they lose the
// focus, and what the folder chooser and the start-menu browser put in them.
#include "driver/page_flow.h"

#include "base/path.h"
#include "platform/folders.h"

namespace qv {

namespace {

// The size test comes first so that the subtraction cannot wrap when the ending is longer than the
// text; an empty ending always matches.
bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The last folder name of a path; a trailing "\" is disregarded.
std::string LastFolderName(std::string path) {
  // The trailing "\" goes first, so "C:\Apps\Viewer\" yields "Viewer" rather than an empty name.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  const size_t slash = path.rfind('\\');
  // A path without any "\" is returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// For example, "Viewer" and "2.1" give "Viewer 2.1"; an empty version leaves the title alone.
std::string WizardTitle(const std::string& titel, const std::string& version) {
  return version.empty() ? titel : titel + " " + version;
}

std::string CompleteInstallFolder(const std::string& text, const std::string& programFolderName) {
  // The name counts when it appears anywhere in the text, not only at its end. An empty name never
  // counts, so the text just gets its "\" through AddBackslash.
  if (!programFolderName.empty() && AddBackslash(text).find(programFolderName) != std::string::npos) return text;
  return AddBackslash(text) + programFolderName;
}

std::string ChosenInstallFolder(const std::string& folder, const std::string& programFolderName) {
  // Only an ending match counts, with or without a final "\". An empty name always matches, so the
  // folder is returned unchanged.
  if (EndsWith(folder, programFolderName) || EndsWith(folder, programFolderName + "\\")) return folder;
  return AddBackslash(folder) + programFolderName;
}

std::string CompleteStartMenuField(const std::string& text, const std::string& startMenuName) {
  // An empty field takes the start-menu name itself, with one trailing "\" dropped.
  if (text.empty()) {
    std::string name = startMenuName;
    if (!name.empty() && name.back() == '\\') name.pop_back();
    return name;
  }
  // Found anywhere counts. An empty start-menu name is found at position 0, so the text stays as
  // typed.
  if (text.find(startMenuName) != std::string::npos) return text;
  return AddBackslash(text) + startMenuName;
}

BrowsedStartMenu ApplyBrowsedStartMenu(const std::string& result, const std::string& startMenuName) {
  BrowsedStartMenu browsed;
  // The browser's result reads "folder|programs|…", and only the first two fields are used.
  // Without a "|", the whole result is the folder and the programs folder stays empty.
  const size_t bar = result.find('|');
  std::string folder = result.substr(0, bar);
  // An empty folder means nothing was chosen, and the default-constructed result is returned.
  if (folder.empty()) return browsed;
  std::string programs;
  if (bar != std::string::npos) {
    const size_t second = result.find('|', bar + 1);
    programs = result.substr(bar + 1, second == std::string::npos ? std::string::npos : second - bar - 1);
  }
  const std::string last = LastFolderName(startMenuName);
  // For example, a browsed "Tools" with the start-menu name "Vendor\Viewer\" becomes
  // "Tools\Viewer".
  if (!EndsWith(folder, last)) folder = AddBackslash(folder) + last;
  browsed.chosen = true;
  browsed.fieldText = AddBackslash(folder);
  browsed.programsFolder = AddBackslash(programs);
  // The full folder is the programs folder with its "\", then the field text.
  browsed.startMenuFolder = browsed.programsFolder + browsed.fieldText;
  return browsed;
}

}  // namespace qv
