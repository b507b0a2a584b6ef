// Undoing file associations: the removals cover what the installer wrote, in
// either layout, and only while the entries still point to this program.
#include "actions/uninstall_association.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "actions/file_associations.h"

namespace qv {
namespace {

using Values = std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string>;

// Keys each value written by AssociationWrites for the extension "qvt" by root, key path and value
// name; a later write to the same place overwrites an earlier one.
Values Written(AssociationLayout layout, const std::string& program) {
  Values values;
  for (const RegistryStringWrite& write : AssociationWrites(layout, "qvt", "Quorvel text", program, program + ",0")) {
    values[{RegistryRootOfWrite(write.root), write.keyPath, write.valueName}] = write.data;
  }
  return values;
}

// The reader keeps a reference to the map, so the map must outlive it. A value that is not in the
// map reads as "".
RegistryReader ReaderOf(const Values& values) {
  return [&values](RegistryRoot root, const std::string& key, const std::string& value) {
    const auto found = values.find({root, key, value});
    return found == values.end() ? std::string() : found->second;
  };
}

// True when a removal takes the value away: the value itself, or a key at or
// above its key.
bool Covers(const std::vector<RegistryRemoval>& removals, RegistryRoot root, const std::string& key,
            const std::string& value) {
  // A value removal covers only its exact key and name. A key removal covers that key and every
  // subkey: the added backslash makes "Applications\\X" cover "Applications\\X\\shell" but not
  // "Applications\\X2".
  for (const RegistryRemoval& removal : removals) {
    if (removal.root != root) continue;
    if (removal.what == RegistryRemoval::What::Value && removal.keyPath == key && removal.valueName == value)
      return true;
    if (removal.what == RegistryRemoval::What::Key &&
        (key == removal.keyPath || key.rfind(removal.keyPath + "\\", 0) == 0)) {
      return true;
    }
  }
  return false;
}

// The program sits in a "bin" subfolder of the recorded folder, and every value written in either
// layout must still be covered by some removal.
TEST(UninstallAssociation, EveryWrittenValueIsRemovedInBothLayouts) {
  const std::string folder = "C:\\Program Files\\My App\\";
  for (AssociationLayout layout : {AssociationLayout::Application, AssociationLayout::MachineClass}) {
    SCOPED_TRACE(static_cast<int>(layout));
    const Values values = Written(layout, folder + "bin\\MyApp.exe");
    const std::vector<RegistryRemoval> removals = AssociationRemovals("qvt", "MyApp.exe", folder, ReaderOf(values));
    for (const auto& [where, data] : values) {
      EXPECT_TRUE(Covers(removals, std::get<0>(where), std::get<1>(where), std::get<2>(where)))
          << std::get<1>(where) << " " << std::get<2>(where);
    }
  }
}

// Each program only resembles the recorded one, so neither layout may yield any removal at all.
TEST(UninstallAssociation, AnAssociationTakenOverStays) {
  const std::string folder = "C:\\Program Files\\My App\\";
  struct Case {
    const char* program;  // where the association points now
    const char* recorded;
  } cases[] = {
      {"C:\\Program Files\\Other\\MyApp.exe", "MyApp.exe"},       // same name, another folder
      {"C:\\Program Files\\My App Two\\MyApp.exe", "MyApp.exe"},  // a folder that only begins alike
      {"C:\\Program Files\\My App\\Viewer.exe", "MyApp.exe"},     // another program of ours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    for (AssociationLayout layout : {AssociationLayout::Application, AssociationLayout::MachineClass}) {
      const Values values = Written(layout, c.program);
      EXPECT_TRUE(AssociationRemovals("qvt", c.recorded, folder, ReaderOf(values)).empty());
    }
  }
  // The command itself says where the program is, in either letter case.
  EXPECT_TRUE(CommandRunsProgramIn("\"c:\\program files\\my app\\MyApp.exe\" \"%1\"", "myapp.exe", folder));
  EXPECT_FALSE(CommandRunsProgramIn("C:\\Program Files\\My App\\MyApp.exe %1", "MyApp.exe", folder));
  EXPECT_FALSE(CommandRunsProgramIn("\"C:\\Program Files\\My App\\MyApp.exe", "MyApp.exe", folder));
  EXPECT_FALSE(CommandRunsProgramIn("", "MyApp.exe", folder));
}

// The extension's default value now names another class, and the per-user Application value names
// another program. Only this program's own Applications key is removed; the extension's value, the
// class key and the per-user value all stay.
TEST(UninstallAssociation, ExtensionNowOwnedByAnotherClassKeepsItsValue) {
  const std::string folder = "C:\\App\\";
  Values values = Written(AssociationLayout::Application, folder + "MyApp.exe");
  values[{RegistryRoot::ClassesRoot, ".qvt", ""}] = "OtherClass";
  values[{RegistryRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.qvt",
          "Application"}] = "Other.exe";
  const std::vector<RegistryRemoval> removals = AssociationRemovals("qvt", "MyApp.exe", folder, ReaderOf(values));
  EXPECT_TRUE(Covers(removals, RegistryRoot::ClassesRoot, "Applications\\MyApp.exe", ""));
  EXPECT_FALSE(Covers(removals, RegistryRoot::ClassesRoot, ".qvt", ""));
  EXPECT_FALSE(Covers(removals, RegistryRoot::ClassesRoot, "qvt_auto_file", ""));
  EXPECT_FALSE(Covers(removals, RegistryRoot::CurrentUser,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.qvt", "Application"));
}

}  // namespace
}  // namespace qv
