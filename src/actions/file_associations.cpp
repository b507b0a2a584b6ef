#include "actions/file_associations.h"

#include "setup/user_task_line.h"

namespace qv {
namespace {
constexpr uint32_t kClassesRoot = 0x80000000u;
constexpr uint32_t kCurrentUser = 0x80000001u;
constexpr uint32_t kLocalMachine = 0x80000002u;
}  // namespace

RegistryRoot RegistryRootOfWrite(uint32_t handleValue) {
  switch (handleValue) {
    case kClassesRoot: return RegistryRoot::ClassesRoot;
    case kCurrentUser: return RegistryRoot::CurrentUser;
    default: return RegistryRoot::LocalMachine;
  }
}

std::string ProgramFileName(const std::string& program) { return FileNamePart(program); }

std::string OpenCommand(const std::string& program) { return "\"" + program + "\" \"%1\""; }

std::vector<RegistryStringWrite> AssociationWrites(AssociationLayout layout, const std::string& extension,
                                                   const std::string& description, const std::string& program,
                                                   const std::string& icon) {
  const std::string application = ProgramFileName(program);
  const std::string typeName = description.empty() ? application : description;
  const std::string command = OpenCommand(program);
  std::vector<RegistryStringWrite> writes;
  if (layout == AssociationLayout::Application) {
    // The open command lives under the application's own key, and the
    // per-user choice under FileExts names the application. The class gets
    // the command and an icon of its own as well (the program's first icon
    // when the task names none): where the system does not consult the
    // per-user choice, a document of the type still opens with the program.
    const std::string className = extension + "_auto_file";
    writes.push_back({kClassesRoot, "Applications\\" + application + "\\shell\\open\\command", "", command});
    writes.push_back({kClassesRoot, "." + extension, "", className});
    writes.push_back({kClassesRoot, className, "", typeName});
    writes.push_back({kClassesRoot, className + "\\DefaultIcon", "", icon.empty() ? program + ",0" : icon});
    writes.push_back({kClassesRoot, className + "\\shell\\open\\command", "", command});
    writes.push_back({kCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + extension,
                      "Application", application});
  } else {
    // The application's file name itself is the class.
    const std::string classKey = "Software\\Classes\\" + application;
    writes.push_back({kLocalMachine, "Software\\Classes\\." + extension, "", application});
    writes.push_back({kLocalMachine, classKey, "", typeName});
    if (!icon.empty()) writes.push_back({kLocalMachine, classKey + "\\DefaultIcon", "", icon});
    writes.push_back({kLocalMachine, classKey + "\\shell\\open\\command", "", command});
  }
  return writes;
}

}  // namespace qv
