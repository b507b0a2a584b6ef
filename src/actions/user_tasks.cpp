/*
 * Runs a setup's user-task lines. Each line is split into TaskFields, and its kind selects one
 * function from a table. That function reads numbered fields through a TaskRun, which bundles the
 * settings, the system interface, the records list and the fields. Every effect on the machine
 * goes through UserTaskSystem, so a test can substitute its own implementation. The link kinds
 * share PrepareLink, which turns fields 2 to 5 into a link name, target and icon. Most tasks then
 * append a "kind|details" record in the order they ran, and RunUserTasks clears the list before
 * the first line, so no record of an earlier run remains.
 */
#include "actions/user_tasks.h"

#include <array>

#include "actions/shell_link.h"
#include "base/message_box.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "setup/user_task_line.h"

namespace qv {
namespace {

// Internet links without an icon of their own show the URL handler's icon,
// at its fixed path whatever the Windows folder is.
constexpr const char* kUrlHandlerIcon = "C:\\WINDOWS\\system32\\url.dll";
// Codes handed to UserTaskSystem::SpecialFolder for the desktop, startup and system folders.
constexpr int32_t kDesktopFolder = 0;
constexpr int32_t kStartupFolder = 7;
constexpr int32_t kSystemFolder = -2;
// Flags of the association question; its answer is compared with kAnswerYes.
constexpr uint32_t kYesNoQuestion = kMessageYesNo | kMessageQuestionIcon;

// Holds references only, so it must not outlive the settings, system, records and fields of the
// one RunUserTaskLine call that builds it.
struct TaskRun {
  const UserTaskSettings& settings;
  UserTaskSystem& system;
  std::vector<std::string>& records;
  const TaskFields& fields;

  const std::string& Field(size_t n) const { return fields[n]; }
  // Each record starts with the task kind and a "|": a copy to "C:\App\a.dll" is recorded as
  // "5|C:\App\a.dll".
  void Record(int kind, const std::string& rest) { records.push_back(std::to_string(kind) + "|" + rest); }

  // A field with exactly two "%" names a folder through a macro; anything
  // else is relative to the installation folder.
  std::string PathRule(const std::string& field) const {
    // A field like "%X%\a.ico" is expanded by the system, while "icons\a.ico" with installFolder
    // "C:\App\" becomes "C:\App\icons\a.ico"; a field with one or three "%" also takes the second
    // branch.
    if (CountChar(field, '%') == 2) return system.ExpandFolderMacros(field, true);
    return settings.installFolder + field;
  }
};

// The common part of the link kinds 0 to 4.
struct PreparedLink {
  std::string name;      // with ".lnk"
  std::string target;    // field 3 after the path rule
  std::string iconFile;  // "|" for the target's own icon
  int32_t iconIndex;
};

// Field 2 gives the link name, 3 the target, 4 the icon index and 5 the icon file. The icon file
// replaces the target's own icon only when the index is not -1, field 5 is not empty, and the
// path-ruled file exists.
PreparedLink PrepareLink(const TaskRun& run) {
  PreparedLink link;
  link.name = LinkFileName(run.Field(2));
  link.iconIndex = LowSignedByte(ReadTaskDecimal(run.Field(4)));
  link.iconFile = kIconOfTarget;
  if (link.iconIndex != -1 && !run.Field(5).empty()) {
    std::string icon = run.PathRule(run.Field(5));
    if (run.system.FileExists(icon)) link.iconFile = std::move(icon);
  }
  link.target = run.PathRule(run.Field(3));
  return link;
}

// The working folder is the target's folder and field 6 supplies the arguments. Only kind 1
// creates the folders leading to the link file; kinds 0 and 4 write into the special folder as it
// is.
void MakeProgramLink(TaskRun& run, int kind, const std::string& folder) {
  const PreparedLink link = PrepareLink(run);
  const std::string linkFile = folder + link.name;
  if (kind == 1) run.system.CreateFolderPath(FolderPart(linkFile));
  run.system.CreateShellLink(
      ShellLinkRequest{link.target, linkFile, FolderPart(link.target), run.Field(6), link.iconFile, link.iconIndex});
  run.Record(kind, linkFile);
}

// The link points at raw field 3, not the path-ruled target, so a URL stays as written. Without a
// usable icon the link shows icon 0 of the URL handler. No working folder, no arguments and no
// folder creation are involved.
void MakeInternetLink(TaskRun& run, int kind, const std::string& folder) {
  PreparedLink link = PrepareLink(run);
  if (link.iconFile == kIconOfTarget) {
    link.iconFile = kUrlHandlerIcon;
    link.iconIndex = 0;
  }
  const std::string linkFile = folder + link.name;
  run.system.CreateShellLink(ShellLinkRequest{run.Field(3), linkFile, "", "", link.iconFile, link.iconIndex});
  run.Record(kind, linkFile);
}

// Kinds 0 to 4 differ only in the folder and in program versus internet link; kinds 1 and 3 use
// the settings' Start Menu folder, the others a special folder.
void DesktopLinkTask(TaskRun& run) { MakeProgramLink(run, 0, run.system.SpecialFolder(kDesktopFolder)); }
void StartMenuLinkTask(TaskRun& run) { MakeProgramLink(run, 1, run.settings.startMenuFolder); }
void DesktopInternetLinkTask(TaskRun& run) { MakeInternetLink(run, 2, run.system.SpecialFolder(kDesktopFolder)); }
void StartMenuInternetLinkTask(TaskRun& run) { MakeInternetLink(run, 3, run.settings.startMenuFolder); }
void StartupLinkTask(TaskRun& run) { MakeProgramLink(run, 4, run.system.SpecialFolder(kStartupFolder)); }

// With field 4 set, the destination is field 4 followed by field 2, passed through
// ReplaceInstallDir and then the folder macros. For example, field 4 "%X%\" and field 2 "a.dll"
// give the expansion of "%X%\a.dll". The source is always field 3 in the setup folder.
void CopyFileTask(TaskRun& run) {
  std::string destination;
  if (!run.Field(4).empty()) {
    destination = ReplaceInstallDir(run.Field(4) + run.Field(2), run.settings.installFolder);
    destination = run.system.ExpandFolderMacros(destination, true);
  } else {
    destination = run.Field(2);  // as written, relative to the current folder unless full
  }
  // The record is appended before the copy, so it stays in the list whatever the copy returns.
  run.Record(5, destination);
  run.system.CreateFolderPath(FolderPart(destination));
  run.system.ReplaceFileCheck(run.settings.setupFolder + run.Field(3), destination);
}

void RegistryValueTask(TaskRun& run) {
  // The root is written as a decimal handle value, so kRootCurrentUser appears as 2147483649; with
  // the 32-bit wrap, "-2147483647" names the same root.
  const uint32_t root = static_cast<uint32_t>(ReadTaskDecimal(run.Field(2)));
  const std::string data = ReplaceInstallDir(run.Field(5), run.settings.installFolder);
  // Field 3 is the key path, 4 the value name and 5 the data. The record "6|root|key|name" is
  // appended whatever the write returns.
  run.system.WriteRegistryString(root, run.Field(3), run.Field(4), data);
  run.Record(6, std::to_string(root) + "|" + run.Field(3) + "|" + run.Field(4));
}

// The task's file is written with the in-place rules of the preference files,
// and closed before the next task runs.
void PreferenceEntryTask(TaskRun& run) {
  // Field 5 is macro-expanded without the Program Files rule, then the preference placeholders are
  // filled from the folders and language. The file is field 2 under the install folder, the group
  // is field 3 and the key is field 4. No record is appended.
  const UserTaskSettings& s = run.settings;
  const std::string value = ReplacePreferencePlaceholders(run.system.ExpandFolderMacros(run.Field(5), false),
                                                          s.installFolder, s.startMenuFolder, s.languageId);
  PreferenceFile file;
  file.OpenIniFile(s.installFolder + run.Field(2));
  file.SelectIniGroup(run.Field(3));  // the empty name addresses the ungrouped section
  file.WriteIniString(run.Field(4), value);
  file.CloseIniFile();
}

void RegisterComponentTask(TaskRun& run) {
  const std::string systemFolder = run.system.SpecialFolder(kSystemFolder);
  // Field 4 non-zero means registering through regsvr32 /S; zero means running the component
  // itself. Field 2 is the folder and field 3 the file name.
  const bool useRegsvr32 = LowSignedByte(ReadTaskDecimal(run.Field(4))) != 0;
  const bool installedFile = run.Field(2).find("%ProgDir%") != std::string::npos;
  const std::string folder =
      ReplaceAll(run.system.ExpandFolderMacros(run.Field(2), false), "%ProgDir%", run.settings.installFolder);
  const std::string component = folder + run.Field(3);
  // A folder written with "%ProgDir%" marks a file installed with the program, and only that case
  // is recorded, as system folder and component. Any other component is first copied from the
  // setup folder, under its own name, with the replace check.
  if (installedFile) {
    run.Record(9, AddBackslash(systemFolder) + "|" + component);
  } else {
    run.system.ReplaceFileCheck(run.settings.setupFolder + FileNamePart(component), component);
  }
  if (useRegsvr32) {
    // Quoted, so that a path with blanks (anything under Program Files)
    // reaches regsvr32.exe as one argument.
    run.system.StartProgramAndWait(systemFolder + "regsvr32.exe", "/S " + QuoteForCommandLine(component),
                                   FolderPart(component));
  } else {
    run.system.StartProgramAndWait(component, "", FolderPart(component));
  }
}

// Field 2 is the program under the install folder, 3 the extension without its dot, 4 the
// description, 5 the icon index and 6 the icon file. The icon text is "file,index", such as
// "C:\App\a.ico,2", or empty when the index is -1 or the file is missing.
void AssociationTask(TaskRun& run) {
  const std::string program = run.settings.installFolder + run.Field(2);
  const std::string& extension = run.Field(3);
  const std::string iconFile = run.PathRule(run.Field(6));
  const int32_t iconIndex = LowSignedByte(ReadTaskDecimal(run.Field(5)));
  std::string icon;
  if (iconIndex != -1 && run.system.FileExists(iconFile)) icon = iconFile + "," + std::to_string(iconIndex);
  // With field 7 equal to "1" the user is asked first, with "$Extension" shown as, say, "*.txt".
  // Any answer but Yes ends the task with no association and no record.
  if (run.Field(7) == "1") {
    const std::string text = ReplaceAll(run.settings.associateMessage, "$Extension", "*." + extension) + "  ";
    if (run.system.ShowMessage(run.settings.associateTitle, text, kYesNoQuestion) != kAnswerYes) return;
  }
  run.system.AssociateExtension(extension, run.Field(4), program, icon);
  run.Record(10, extension + "|" + FileNamePart(program));
}

using TaskFunction = void (*)(TaskRun&);
// Indexed by the task kind; kind 7 has no action.
constexpr std::array<TaskFunction, 11> kTaskKinds = {
    DesktopLinkTask,      StartMenuLinkTask, DesktopInternetLinkTask, StartMenuInternetLinkTask,
    StartupLinkTask,      CopyFileTask,      RegistryValueTask,       nullptr,
    PreferenceEntryTask,  RegisterComponentTask, AssociationTask,
};

}  // namespace

void RunUserTaskLine(const std::string& line, const UserTaskSettings& settings, UserTaskSystem& system,
                     std::vector<std::string>& records) {
  const TaskFields fields(line);
  const int kind = UserTaskKind(fields);
  // A negative kind, a kind past the table or kind 7's null entry is passed over with no record.
  if (kind < 0 || static_cast<size_t>(kind) >= kTaskKinds.size() || kTaskKinds[kind] == nullptr) return;
  TaskRun run{settings, system, records, fields};
  kTaskKinds[kind](run);
}

void RunUserTasks(const std::vector<std::string>& lines, const UserTaskSettings& settings, UserTaskSystem& system,
                  std::vector<std::string>& records) {
  records.clear();
  for (const std::string& line : lines) {
    if (!line.empty()) RunUserTaskLine(line, settings, system, records);
  }
}

}  // namespace qv
